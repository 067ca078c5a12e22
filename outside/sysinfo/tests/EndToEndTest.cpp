// A test process reads its installation through a real kvsysinfod on a loopback port.

#include "outside/sysinfo/tests/ServiceProcess.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "platform/sysinfo/TKvSysInfoStub.h"
#include "platform/sysinfo/TSPStringConnection.h"
#include "platform/sysinfo/tests/SysInfoTestSupport.h"

#include "platform/crypto/EncryptText.h"
#include "platform/db/HexText.h"
#include "runtime/core/Exceptions.h"
#include "runtime/os/testing/LoopbackSockets.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kv::sysinfo {
namespace {

using namespace std::chrono_literals;

class EndToEnd : public testing::SysInfoFixture {
protected:
    EndToEnd() : SysInfoFixture(false) {}

    void SetUp() override
    {
        writeChannelKey(testing::kTestChannelKey);
        testing::WriteRsaKeyPair(common() / "Keys/Dictionary.pem", root() / "public.pem");
        const auto install = data() / "installations" / "PRUEB1%2F001";
        write(install / "client.txt",
              "HLNumber=<S>PRUEB1/001\r\nCountryCustomization=<S>CL\r\nSystemDir=<S>%KOVEX_ROOT%/Sistema/\r\n"
              "ConfigDir=<S>%KOVEX_ROOT%/Config/\r\nTipoSistema=<S>1\r\nWorkingDir=<S>%KOVEX_ROOT%/Trabajo/\r\n");
        write(install / "client.3.txt", "UpdateAutomatico=<B>False\r\n");
        write(install / "server.txt",
              "HlNumber=<S>PRUEB1/001\r\nDictionaryServer=<S>\r\nDictionaryName=<S>%KOVEX_ROOT%/Diccionario.sqlite\r\n"
              "DictionaryUserName=<S>kovex\r\nDictionaryTypeDB=<S>SQLITE\r\nTipoSistema=<S>1\r\n"
              "ConnectionStream=<Y>" + TextToHex(EncryptText("clave", root() / "public.pem")) + "\r\n");
        write(data() / "platform-client.txt", "CommonFilesKovexClient=<S>/opt/kovex/comun/\r\n");
        service_ = std::make_unique<testing::ServiceProcess>(std::vector<std::string>{"--port", "0", "--data", data().string()});
        writeServicesIni("[SysInfoService]\r\nPort=" + std::to_string(service_->port()) + "\r\nReattemptsSleep=1\r\n");
    }

    std::filesystem::path data() const { return root() / "datos"; }
    static void write(const std::filesystem::path& file, const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    std::string clientAnswer()
    {
        std::string answer;
        TKvSysInfoStub::CachedGetClient("PRUEB1/001", 0, answer);
        return answer;
    }

    // Another service on the same records, listening on a Unix socket too, with a pid file of its own.
    std::unique_ptr<testing::ServiceProcess> startWithSocket(const std::filesystem::path& socket, const std::string& name)
    {
        return std::make_unique<testing::ServiceProcess>(std::vector<std::string>{
            "--port", "0", "--unix-socket", socket.string(), "--data", data().string(), "--pid-file",
            (root() / (name + ".pid")).string()});
    }
    // A socket file as a service that ended without removing it leaves it: nobody answers there.
    static void leaveSocketFile(const std::filesystem::path& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.native().copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    void useService(int port, const std::filesystem::path& socket)
    {
        writeServicesIni("[SysInfoService]\r\nPort=" + std::to_string(port) + "\r\nUnixSocket=" + socket.string() + "\r\n");
        TKvSysInfoStub::ClearCaches();
    }

    std::unique_ptr<testing::ServiceProcess> service_;
};

TEST_F(EndToEnd, InstallationFoldersCountrySystemTypeAndDictionary)
{
    const auto client = TKvSysInfoGateWay::SysClientNewInstance("PRUEB1/001");
    EXPECT_EQ(client->WorkingDir(), root().string() + "/Trabajo/");
    EXPECT_EQ(client->SystemDir(), root().string() + "/Sistema/");
    EXPECT_EQ(client->ConfigDir(), root().string() + "/Config/");
    EXPECT_EQ(client->CountryCustomization(), "CL");
    EXPECT_EQ(client->TipoSistema(), "1");
    EXPECT_FALSE(client->CUConfig().UpdateAutomatico());

    EXPECT_EQ(TKvSysInfoGateWay::SysServersNewInstance(7)->Keys().Lines(), std::vector<std::string>{"PRUEB1/001"});
    EXPECT_EQ(TKvSysInfoGateWay::SysServersNewInstance(0)->Keys().Lines().size(), 0u);
    EXPECT_EQ(TKvSysInfoGateWay::SysPlatformClient()->CommonFilesKovexClient(), "/opt/kovex/comun/");

    TSPDictionary dictionary("PRUEB1/001");
    EXPECT_EQ(dictionary.Password(), "clave");
    std::string connection;
    dictionary.GetStrConnection(false, connection);
    EXPECT_EQ(connection, "Provider=SQLITE;Data Source=" + root().string() + "/Diccionario.sqlite;");
}

TEST_F(EndToEnd, UnknownInstallationRaisesTheServicesMessage)
{
    try {
        TKvSysInfoGateWay::SysServerNewInstance("OTRA01/001");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "La instalación \"OTRA01/001\" no tiene registro de servidor en este equipo.");
    }
}

// A client record read again 59 seconds later comes from the cache; 61 seconds later it is fetched.
TEST_F(EndToEnd, ClientRecordsAreCachedForOneMinute)
{
    const std::string first = clientAnswer();
    write(data() / "installations" / "PRUEB1%2F001" / "client.txt", "HLNumber=<S>PRUEB1/001\r\nCountryCustomization=<S>AR\r\n");
    clock_.advance(59s);
    EXPECT_EQ(clientAnswer(), first);
    clock_.advance(2s);
    EXPECT_NE(clientAnswer().find("AR"), std::string::npos);
}

// A stopped service: four checks with the pauses of Services.Ini, then the stopped text; nothing
// is cached, so the service is used again as soon as it runs.
TEST_F(EndToEnd, StoppedServiceGivesTheStoppedText)
{
    EXPECT_EQ(service_->stop(), 0);
    EXPECT_EQ(clientAnswer(),
              "SysInfoException=El Servicio de Información del Sistema se encuentra en estado detenido. "
              "Es necesario activar el servicio para que esta aplicación funcione adecuadamente.");
    EXPECT_EQ(sleeper_.pauses, std::vector<std::chrono::milliseconds>(4, 1000ms));

    service_ = std::make_unique<testing::ServiceProcess>(std::vector<std::string>{"--port", "0", "--data", data().string()});
    writeServicesIni("[SysInfoService]\r\nPort=" + std::to_string(service_->port()) + "\r\n");
    EXPECT_NE(clientAnswer().find("HLNumber=<S>PRUEB1/001"), std::string::npos);
}

TEST_F(EndToEnd, WrongChannelKeyFailsWithoutCaching)
{
    writeChannelKey(std::string(64, 'A'));
    const std::string answer = clientAnswer();
    EXPECT_EQ(answer.rfind("SysInfoException=", 0), 0u) << answer;
    EXPECT_EQ(answer, "SysInfoException=El servicio de información del sistema rechazó la clave del canal: "
                      "el archivo de clave no es el del servicio");
    writeChannelKey(testing::kTestChannelKey);
    EXPECT_EQ(clientAnswer().rfind("HLNumber=", 0), 0u) << "the failure was not cached";
}

TEST_F(EndToEnd, KeyFileOpenToOthersIsRefused)
{
    const auto key = writeChannelKey(testing::kTestChannelKey);
    std::filesystem::permissions(key, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
    const std::string answer = clientAnswer();
    EXPECT_NE(answer.find("permisos 600"), std::string::npos) << answer;
}

TEST_F(EndToEnd, GarbageOnThePortLeavesTheServiceServing)
{
    for (const std::string& garbage : {std::string("GET / HTTP/1.0\r\n\r\n"), std::string(5000, '\xFF'), std::string()}) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(service_->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (!garbage.empty()) [[maybe_unused]] auto sent = ::send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
    EXPECT_EQ(clientAnswer().rfind("HLNumber=", 0), 0u);
}

// A service that accepts and never answers: the call ends after the configured time-out.
TEST_F(EndToEnd, HangingServiceEndsInATimeOut)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    writeServicesIni("[SysInfoService]\r\nPort=" + std::to_string(ntohs(address.sin_port)) + "\r\nTimeoutMs=300\r\n");

    const auto started = std::chrono::steady_clock::now();
    const std::string answer = clientAnswer();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_EQ(answer, "SysInfoException=Tiempo de espera agotado en la conexión con el servicio de información del sistema");
    ::close(listener);
}

// Clients take the Unix socket that Services.Ini names when a service listens there (the port may
// be closed), and the loopback port when no socket file is there or only one a service left behind.
TEST_F(EndToEnd, ClientsPreferTheServicesUnixSocket)
{
    const auto live = root() / "vivo.sock", gone = root() / "muerto.sock";
    const auto local = startWithSocket(live, "local");
    leaveSocketFile(gone);
    struct Case { const char* what; int port; std::filesystem::path socket; };
    for (const Case& c : {Case{"live socket, closed port", os::testing::UnusedLoopbackPort(), live},
                          Case{"no socket file", service_->port(), root() / "ninguno.sock"},
                          Case{"socket file of a service that is gone", service_->port(), gone}}) {
        useService(c.port, c.socket);
        EXPECT_EQ(clientAnswer().rfind("HLNumber=<S>PRUEB1/001", 0), 0u) << c.what;
    }
}

// A service takes the place of a socket file a service that is gone left behind; never the place
// of another kind of file or of a socket a running service answers on: then it does not start.
TEST_F(EndToEnd, ServiceTakesOnlyTheSocketPlaceOfAServiceThatIsGone)
{
    const auto left = root() / "dejado.sock", file = root() / "archivo.sock";
    leaveSocketFile(left);
    const auto first = startWithSocket(left, "primero");
    useService(os::testing::UnusedLoopbackPort(), left);
    EXPECT_EQ(clientAnswer().rfind("HLNumber=", 0), 0u);

    write(file, "no es un socket");
    EXPECT_THROW(startWithSocket(file, "segundo"), std::runtime_error);
    EXPECT_EQ(std::filesystem::file_size(file), 15u);
    EXPECT_THROW(startWithSocket(left, "tercero"), std::runtime_error);
    TKvSysInfoStub::ClearCaches();
    EXPECT_EQ(clientAnswer().rfind("HLNumber=", 0), 0u) << "the first service lost its socket";

    EXPECT_EQ(first->stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(left))) << "a stopped service removes its socket";
}

// A port outside the valid range is reported as a settings error, not as a missing service.
TEST_F(EndToEnd, BadPortReportsTheSettingsError)
{
    for (const char* port : {"70000", "0", "-1"}) {
        writeServicesIni(std::string("[SysInfoService]\r\nPort=") + port + "\r\n");
        EXPECT_EQ(clientAnswer(), std::string("SysInfoException=El puerto del servicio de información del sistema no es "
                                              "válido (") + port + ")");
    }
}

// A hang-up (a closed terminal, a reload request) leaves the service running and serving.
TEST_F(EndToEnd, HangUpLeavesTheServiceServing)
{
    ASSERT_EQ(::kill(service_->pid(), SIGHUP), 0);
    std::this_thread::sleep_for(300ms);
    int status = 0;
    EXPECT_EQ(::waitpid(service_->pid(), &status, WNOHANG), 0) << "the service ended";
    EXPECT_EQ(clientAnswer().rfind("HLNumber=", 0), 0u);
    EXPECT_EQ(service_->stop(), 0);
}

// The dictionary connection data read while the service is down is not kept as empty: the next
// object made for the installation reads it again once the service is back.
TEST_F(EndToEnd, DictionaryIsReadAgainOnceTheServiceIsBack)
{
    const auto install = data() / "installations" / "PRUEB2%2F001";
    write(install / "server.txt", "HlNumber=<S>PRUEB2/001\r\nDictionaryName=<S>/srv/d2.sqlite\r\n"
                                  "DictionaryTypeDB=<S>SQLITE\r\n");
    EXPECT_EQ(service_->stop(), 0);
    std::string connection;
    {
        TSPDictionary first("PRUEB2/001");
        EXPECT_THROW(first.GetStrConnection(false, connection), Exception);
    }
    service_ = std::make_unique<testing::ServiceProcess>(std::vector<std::string>{"--port", "0", "--data", data().string()});
    writeServicesIni("[SysInfoService]\r\nPort=" + std::to_string(service_->port()) + "\r\n");
    TSPDictionary second("PRUEB2/001");
    second.GetStrConnection(false, connection);
    EXPECT_EQ(connection, "Provider=SQLITE;Data Source=/srv/d2.sqlite;");
}

} // namespace
} // namespace kv::sysinfo
