/*
 * Runs two vostreld daemons of one installation for the tests, plus one system-information service
 * they both read through. TwoServersTest::Load fills the dictionary database, and SetUp starts the
 * service, writes each server's machine files and ini, and starts SRV2 before SRV1 so SRV1's peers
 * point at a listening port. SessionClient owns one socket connection and one remote session
 * object, and puts HlNumber before every named call. Tests sign on with SignOnAdmin, read error
 * results with ResultText and count log lines with ServerLog. TearDown stops the daemons before
 * the service they read through.
 */
#include "server/host/tests/TwoServersSupport.h"

#include "outside/sysinfo/RecordStore.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/sysinfo/tests/SysInfoTestSupport.h"
#include "runtime/data/Recordset.h"
#include "server/schema/DictionarySchemaDdl.h"
#include "server/system/tests/SystemTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kv::host::testing {

namespace fs = std::filesystem;

namespace {

// A loopback port that was free a moment ago.
int FreeLoopbackPort()
{
    // Binding to port 0 makes the kernel pick an ephemeral port, and getsockname reads back which
    // one. The socket is closed before returning, so another process could take the port before a
    // daemon binds it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The value-initialised address leaves sin_port at 0, which is what asks the kernel to choose.
    // On failure of either call the descriptor is closed before throwing.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    // sin_port is in network byte order, so ntohs turns it into the number passed as --port.
    return ntohs(address.sin_port);
}

void WriteOwnerOnly(const fs::path& file, const std::string& text)
{
    writeFile(file, text);
    // Permissions are set after writing, so the key file ends as owner read and write only,
    // whatever mode writeFile left.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace

// ---- SessionClient ------------------------------------------------------------------------------

SessionClient::SessionClient(const fs::path& socket, std::string hlNumber) : hlNumber_(std::move(hlNumber))
{
    connection_.SetSocketPath(socket.string());
    connection_.SetServerName("Vostrel.TalvoSession");
    // The connection is marked connected before AppServer is asked for the remote object.
    connection_.SetConnected(true);
    // If the remote object does not come back as a TDataDispatch, the pointer is null and the
    // constructor throws instead of leaving a client that cannot call.
    session_ = connection_.AppServer().objectAs<TDataDispatch>();
    if (!session_) throw std::runtime_error("no session object on " + socket.string());
}

// The proxy goes first: it frees the remote object while the connection is still up.
SessionClient::~SessionClient()
{
    session_.reset();
}

void SessionClient::Call(std::string_view method, const std::vector<Variant>& args)
{
    // The property put must come before the method on every call. ClientOfNoInstallation puts an
    // empty string here.
    invokeByName(*session_, "HlNumber", DISPATCH_PROPERTYPUT, std::array{Variant(hlNumber_)});
    invokeByName(*session_, method, DISPATCH_METHOD, args);
}

std::string SessionClient::Login(const std::string& user, const std::string& cipheredPassword,
                                 const std::string& terminal, Variant& value)
{
    Variant ok(false), descriptor{std::string()}, total(false), talvo, custom;
    // Login also gets the installation number as its first argument and an empty company. The
    // talvo and custom outputs are received but not used.
    Call("Login", {Variant(hlNumber_), Variant(user), Variant(cipheredPassword), Variant(terminal),
                   Variant(std::string()), Variant::reference(ok), Variant::reference(descriptor),
                   Variant::reference(total), Variant::reference(talvo), Variant::reference(custom),
                   Variant::reference(value)});
    // On refusal the descriptor output is ignored and "" comes back, with the reason left in
    // `value`.
    return ok.toBool() ? VarToStr(descriptor) : std::string();
}

std::string SessionClient::UserName(const std::string& descriptor, Variant& value)
{
    // The preset survives when the server writes no name. The forwarding tests expect "sin llamar"
    // on every failure path.
    Variant name("sin llamar");
    Call("GetUserName", {Variant(descriptor), Variant::reference(name), Variant::reference(value)});
    return VarToStr(name);
}

bool SessionClient::CanI(const std::string& descriptor, std::int32_t action, Variant& value)
{
    // Preset to false, so a call that fails without writing the output reads as "not allowed".
    Variant ok(false);
    Call("CanI", {Variant(descriptor), Variant(action), Variant::reference(ok), Variant::reference(value)});
    return ok.toBool();
}

void SessionClient::RegisterApp(const std::string& descriptor, std::int32_t process, Variant& value)
{
    Call("RegisterApp", {Variant(descriptor), Variant(process), Variant::reference(value)});
}

std::string SessionClient::UpdateSourceAddresses(Variant& value)
{
    return UpdateSourceColumn("DireccionActualizacion", value);
}

std::string SessionClient::UpdateSourceColumn(const std::string& column, Variant& value)
{
    Variant sources;
    Call("GetUpdateSources", {Variant(hlNumber_), Variant::reference(sources), Variant::reference(value)});
    return dictionary::testing::ColumnText(sources, column.c_str());
}

// ---- TwoServersTest -----------------------------------------------------------------------------

void TwoServersTest::Load(Connection& database)
{
    schema::CreateDictionarySchema(database);
    system::testing::RunInstallationScript(database, fs::path(KV_SYSTEM_TEST_DATA) / "tests/data/installation.sql",
                                           [this](const std::string& text) { return Enciphered(text); });
    // The script's servers stand at addresses of no machine here: the reload walk must not try them.
    database.Execute("UPDATE Server SET ComponentesMTS = 'N'");
    database.Execute("INSERT INTO Server (IdServer, NombreServer, DireccionIP, DBMS, ComponentesMTS) VALUES "
                     "(21, 'SRV1', 'SRV1', 'N', 'S'), (22, 'SRV2', 'SRV2-IP', 'N', 'S'), "
                     "(23, 'SRV1-B', 'SRV1', 'N', 'S')");
    // Each added server is linked to domain account 1, like every other server row here.
    database.Execute("INSERT INTO ServerDominio (IdServer, IdDominioCuenta) VALUES (21, 1), (22, 1), (23, 1)");
}

void TwoServersTest::SetUp()
{
    DictionaryTest::SetUp();
    // A skipped base fixture leaves no database, so nothing else is started.
    if (IsSkipped()) return;

    // The service serves the server record the readers' fixture made, listed as a type-0 system.
    const fs::path records = root() / "SysInfo";
    // The record is stored under key_, with the server text the readers' fixture gives for index 0
    // and a TipoSistema line appended.
    sysinfo::RecordStore(records).WriteRecord(key_, true, source_.GetServer(key_, 0) + "TipoSistema=<S>0\r\n");
    const fs::path channelKey = writeChannelKey(sysinfo::testing::kTestChannelKey);
    // The service gets --port 0 and picks its own port, which WriteMachineFiles later reads back
    // through sysinfo_->port().
    sysinfo_ = std::make_unique<sysinfo::testing::ServiceProcess>(std::vector<std::string>{
        "--port", "0", "--data", records.string(), "--key", channelKey.string(), "--pid-file",
        (root() / "kvsysinfod.pid").string()});

    // The peer key is written even when the two daemons are not started, so servers started later
    // with StartAnotherServer or StartPeeredServer find it.
    WriteOwnerOnly(root() / "peer.key", std::string(64, 'a') + "\n");
    if (!startSrv1AndSrv2_) return;
    for (const char* server : {"SRV1", "SRV2"}) WriteMachineFiles(ServerRoot(server), sysinfo_->port());

    // Both ports are chosen first, so both daemons start at once: SRV1's [Peers] names SRV2 and
    // SRV1's own second name.
    const int srv1Port = FreeLoopbackPort();
    int srv2Port = FreeLoopbackPort();
    while (srv2Port == srv1Port) srv2Port = FreeLoopbackPort();
    const std::string srv1 = "127.0.0.1:" + std::to_string(srv1Port);
    const std::string srv2 = "127.0.0.1:" + std::to_string(srv2Port);
    srv2_ = StartServer("SRV2", "SRV2", "", srv2Port);
    // SRV2 and SRV2-IP both lead to SRV2's port, and SRV1-B leads back to SRV1's own.
    // srv1MorePeers_ is appended after these lines.
    srv1_ = StartServer("SRV1", "SRV1", "SRV2=" + srv2 + "\nSRV2-IP=" + srv2 + "\nSRV1-B=" + srv1 + "\n" + srv1MorePeers_,
                        srv1Port);
    // Listening is awaited only after both daemons were started, so they start together.
    ASSERT_TRUE(srv2_->waitListening()) << srv2_->errors();
    ASSERT_TRUE(srv1_->waitListening()) << srv1_->errors();
}

// The daemons go first (SIGTERM, then the Daemon's own kill): their objects read through the service.
void TwoServersTest::TearDown()
{
    for (Daemon* daemon : {srv1_.get(), srv2_.get()}) {
        // A daemon is null when startSrv1AndSrv2_ was false.
        if (!daemon) continue;
        daemon->signal(SIGTERM);
        // A clean exit code of 0 is expected after SIGTERM, and the daemon's stderr is shown
        // otherwise.
        EXPECT_EQ(daemon->waitExit(), 0) << daemon->errors();
    }
    srv1_.reset();
    srv2_.reset();
    sysinfo_.reset();
}

// A computer's own files: where the system-information service answers (with the installation's
// channel and dictionary keys) and a log that keeps every kind of line.
void TwoServersTest::WriteMachineFiles(const fs::path& serverRoot, int sysinfoPort, const std::string& moreServices) const
{
    // The common folder's place under root() is reproduced under the server's root. If common()
    // were root()/a/b, these files would go to serverRoot/a/b.
    const fs::path machine = serverRoot / common().lexically_relative(root());
    writeFile(machine / "Services.Ini",
              "[SysInfoService]\r\nPort=" + std::to_string(sysinfoPort) + "\r\nKeyFile=" +
                  (common() / "Keys/SysInfoChannel.key").string() + "\r\nPidFile=" +
                  (root() / "kvsysinfod.pid").string() + "\r\nDictionaryKeyFile=" +
                  (common() / "Keys/Dictionary.pem").string() + "\r\n" + moreServices);
    // Text logs go to serverRoot/Logs, the folder ServerLog reads back.
    writeFile(machine / "Log.Ini", "[GLOBAL]\r\nArchivo_Texto_Nivel=4095\r\nArchivo_Texto_Directorio=" +
                                      (serverRoot / "Logs").string() + "\r\n");
}

// `peers`: the [Peers] lines; `remote`: the [Remote] lines besides the key file.
std::unique_ptr<Daemon> TwoServersTest::StartServer(const std::string& folder, const std::string& name,
                                                    const std::string& peers, int port, const std::string& remote)
{
    const fs::path serverRoot = ServerRoot(folder);
    const fs::path ini = serverRoot / "vostreld.ini";
    // `remote` must end in a newline, since "[Peers]" follows it directly. The default value does.
    writeFile(ini, "[Host]\nLibrary=" KV_VOSTREL_LIBRARY "\nComputerName=" + name + "\n[Limits]\n" + hostLimits_ +
                       "\n[Remote]\nPeerKeyFile=" +
                       (root() / "peer.key").string() + "\n" + remote + "[Peers]\n" + peers);
    // The socket path v.sock is the one Client and ClientOfNoInstallation connect to.
    return std::make_unique<Daemon>(serverRoot, std::vector<std::string>{
                                                    "--config", ini.string(), "--port", std::to_string(port), "--socket",
                                                    (serverRoot / "v.sock").string(), "--pid-file",
                                                    (serverRoot / "v.pid").string()});
}

std::unique_ptr<Daemon> TwoServersTest::StartAnotherServer(const std::string& folder, const std::string& hostName,
                                                           const std::string& objectsName)
{
    // The [Vostrel] section is added only for a non-empty objectsName.
    WriteMachineFiles(ServerRoot(folder), sysinfo_->port(),
                      objectsName.empty() ? "" : "[Vostrel]\r\nComputerName=" + objectsName + "\r\n");
    // Port 0 lets the daemon pick its own TCP port.
    auto daemon = StartServer(folder, hostName, "", 0);
    daemon->waitListening();
    return daemon;
}

std::unique_ptr<Daemon> TwoServersTest::StartPeeredServer(const std::string& folder, const std::string& name,
                                                          const std::string& peers, const std::string& remote)
{
    WriteMachineFiles(ServerRoot(folder), sysinfo_->port());
    auto daemon = StartServer(folder, name, peers, 0, remote);
    daemon->waitListening();
    return daemon;
}

std::unique_ptr<SessionClient> TwoServersTest::Client(const std::string& server)
{
    // key_ is sent as HlNumber on every call of this client.
    return std::make_unique<SessionClient>(ServerRoot(server) / "v.sock", key_);
}

std::unique_ptr<SessionClient> TwoServersTest::ClientOfNoInstallation(const std::string& server)
{
    return std::make_unique<SessionClient>(ServerRoot(server) / "v.sock", "");
}

std::string TwoServersTest::SignOnAdmin(const std::string& server, const std::string& terminal)
{
    Variant value;
    // The password is enciphered the same way the installation script's texts were in Load.
    const std::string descriptor = Client(server)->Login("admin", Enciphered("r"), terminal, value);
    EXPECT_EQ(ResultText(value), "") << "Login at " << server;
    EXPECT_FALSE(descriptor.empty()) << "Login at " << server;
    return descriptor;
}

// A worker thread's logger bears the name of the first object that ran on it, so the session
// object's lines may be in any of the server's logs.
std::string TwoServersTest::ServerLog(const std::string& server) const
{
    std::string all;
    const fs::path logs = ServerRoot(server) / "Logs";
    // Before the first log line is written, the folder may not exist yet, and the result is "".
    if (!fs::exists(logs)) return all;
    // Files are read in directory order, which is unspecified. The tests only count occurrences,
    // so the order does not matter.
    for (const auto& entry : fs::recursive_directory_iterator(logs))
        if (entry.path().extension() == ".log") {
            std::ifstream in(entry.path(), std::ios::binary);
            all += std::string(std::istreambuf_iterator<char>(in), {});
        }
    return all;
}

std::string TwoServersTest::ResultText(const Variant& value)
{
    const auto result = dictionary::testing::Failure(value);
    if (!result) return "";
    // A failure reads like "1007 Component.Method [Title] Message / Native", so comparing two
    // texts compares every field at once.
    return std::to_string(result->ErrorCode) + " " + result->Component + "." + result->Method + " [" + result->Title +
           "] " + result->Message + " / " + result->NativeMessage;
}

} // namespace kv::host::testing
