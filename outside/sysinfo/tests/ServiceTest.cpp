// The service's operations and its store, served in-process and called through the client proxies.

#include "outside/sysinfo/SysInfoServer.h"
#include "platform/sysinfo/SysInfoProxy.h"
#include "platform/sysinfo/tests/SysInfoTestSupport.h"
#include "runtime/core/testing/TestThread.h"

#include <atomic>
#include <fstream>
#include <thread>

namespace kv::sysinfo {
namespace {

using namespace std::chrono_literals;

// Members are built in declaration order, so the folder and key exist before the store and the
// server that use them. The server starts on port 0 and is the first member destroyed.
class Service : public ::testing::Test {
protected:
    Service() { server_.Start(); }
    static ChannelKey testKey()
    {
        ChannelKey key{};
        // The key's bytes are i*7 truncated to 8 bits, and the client and server share this one
        // fixed key.
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7);
        return key;
    }
    // Every connection proves the same key the server holds and waits at most 2 s.
    SysInfoConnection connect() { return SysInfoConnection("127.0.0.1", server_.port(), key_, 2s); }
    void write(const std::string& relative, const std::string& text)
    {
        // Paths are relative to the store's root, and missing parent folders are created first.
        const auto file = temp_.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    os::testing::TempFolder temp_;
    ChannelKey key_ = testKey();
    SysInfoService service_{RecordStore(temp_.path())};
    SysInfoServer server_{service_, key_, 0};
};

TEST_F(Service, KeyListsFilterBySystemTypeAndSort)
{
    // Folder names are encoded keys: "B%2F2" decodes to "B/2". "mal%ZZ" does not decode, so it is
    // skipped. The list comes back sorted even though B is written first.
    write("installations/B%2F2/server.txt", "TipoSistema=<S>1\r\n");
    write("installations/A%2F1/server.txt", "TipoSistema=<S>0\r\n");
    write("installations/C%2F3/client.txt", "TipoSistema=<S>1\r\n");
    write("installations/mal%ZZ/server.txt", "TipoSistema=<S>1\r\n");
    auto connection = connect();
    auto svr = CoSvr_SysInfo::Create(connection);
    // Type 2 lists both system types, while 1 lists only records whose TipoSistema is 1. C/3 has
    // only a client record.
    EXPECT_EQ(svr->GetServers(2), "A/1\r\nB/2\r\n");
    EXPECT_EQ(svr->GetServers(1), "B/2\r\n");
    EXPECT_EQ(svr->GetClients(1), "C/3\r\n");
    EXPECT_EQ(svr->GetClients(0), "");
}

TEST_F(Service, RecordsAreWrittenAndReadBack)
{
    auto connection = connect();
    auto svr = CoSvr_SysInfo::Create(connection);
    // The key is stored escaped: space becomes %20, '/' becomes %2F, and the UTF-8 bytes of ñ
    // become %C3%B1, which is the folder checked below.
    EXPECT_TRUE(svr->SetServer("X 1/ñ", "JUAN", "HlNumber=X 1/ñ\r\n"));
    EXPECT_EQ(svr->GetServer("X 1/ñ", 0), "HlNumber=X 1/ñ\r\n");
    // A data option whose file does not exist reads back as an empty string, while a missing
    // client record or an empty key throws.
    EXPECT_EQ(svr->GetServer("X 1/ñ", 2), "") << "a section without a file is empty";
    EXPECT_TRUE(std::filesystem::exists(temp_.path() / "installations" / "X%201%2F%C3%B1" / "server.txt"));
    EXPECT_TRUE(svr->SetPlatformClient("CommonFilesKovexClient=/c/\r\n"));
    EXPECT_EQ(svr->GetPlatformClient(), "CommonFilesKovexClient=/c/\r\n");
    EXPECT_THROW(svr->GetClient("X 1/ñ", "JUAN", 0), Exception) << "no client record";
    EXPECT_THROW(svr->GetServer("", 0), Exception);
    std::string out;
    EXPECT_THROW(svr->Execute("Proceso", "", out), Exception);
}

TEST_F(Service, AdministrationInterruptsAndReleasesTheRecords)
{
    auto connection = connect();
    auto admin = CoSvc_SysAdmin::Create(connection);
    auto svr = CoSvr_SysInfo::Create(connection);
    ServiceList list;
    EXPECT_TRUE(admin->GetServices(list));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0), (kv::sysinfo::Service{"DaDuvErirOvuvara", true}));
    // While interrupted, record operations throw. ReleaseServices lets the same proxy be served
    // again.
    admin->InterruptServices();
    EXPECT_TRUE(admin->ServicesInterrupted());
    EXPECT_THROW(svr->GetPlatformClient(), Exception);
    admin->ReleaseServices();
    EXPECT_FALSE(admin->ServicesInterrupted());
    EXPECT_NO_THROW(svr->GetPlatformClient());
}

// Requests that are not the interface's get a failed answer, and the connection goes on serving.
TEST_F(Service, RequestsOutsideTheInterfaceFail)
{
    auto connection = connect();
    using V = RemoteValue;
    // Each request differs from the valid one below in one part: library, service, operation,
    // argument type, an extra argument, or a missing one.
    for (const RemoteRequest& request : std::vector<RemoteRequest>{
             {"Otra", "Svr_SysInfo", "GetServers", {V::Integer("TypeSystem", 2)}},
             {"Lib_SysInfo", "Otro", "GetServers", {V::Integer("TypeSystem", 2)}},
             {"Lib_SysInfo", "Svr_SysInfo", "Borrar", {}},
             {"Lib_SysInfo", "Svr_SysInfo", "GetServers", {V::String("TypeSystem", "2")}},
             {"Lib_SysInfo", "Svr_SysInfo", "GetServer", {V::Integer("DataOption", 0), V::String("HLNumber", "A")}},
             {"Lib_SysInfo", "Svr_SysInfo", "GetServers", {}},
         })
        EXPECT_THROW(connection.call(request), Exception) << request.service << "." << request.operation;
    // The same connection still answers after the failed calls.
    EXPECT_NO_THROW(connection.call({"Lib_SysInfo", "Svr_SysInfo", "GetServers", {V::Integer("TypeSystem", 2)}}));
}

TEST(RecordStoreKeys, KeysMapToFolderNamesBothWays)
{
    struct Case { const char* key; const char* folder; };
    // Encoding escapes '/', '.' and '%' with upper-case hex and keeps letters, digits, '_' and '-'
    // as they are. So ".." becomes "%2E%2E" and can never name a parent folder.
    for (auto c : std::vector<Case>{{"DEMO01/001", "DEMO01%2F001"}, {"a.b_c-d", "a%2Eb_c-d"}, {"..", "%2E%2E"}, {"%", "%25"}}) {
        EXPECT_EQ(RecordStore::EncodeKey(c.key), c.folder);
        EXPECT_EQ(RecordStore::DecodeKey(c.folder), c.key);
    }
    // A cut-off escape, a non-hex digit, a raw '/', a space or a raw ".." each decode to "", which
    // means no key.
    for (const char* bad : {"a%2", "a%G1", "a/b", "a b", ".."}) EXPECT_EQ(RecordStore::DecodeKey(bad), "") << bad;
    // Escapes the encoder never writes: a byte written plain, lower-case digits.
    for (const char* bad : {"A%2D1", "%41", "a%5F", "DEMO01%2f001", "%2e%2E"})
        EXPECT_EQ(RecordStore::DecodeKey(bad), "") << bad;
}

// A folder written with an escape the encoder never writes is no installation: one key, one folder.
TEST_F(Service, OnlyTheEncodersFolderNamesAreInstallations)
{
    // "A%2D1" escapes '-', which the encoder writes plain, and "B%2f1" uses lower-case hex. Only
    // "A-1" counts as an installation.
    write("installations/A-1/server.txt", "TipoSistema=<S>1\r\n");
    write("installations/A%2D1/server.txt", "TipoSistema=<S>1\r\n");
    write("installations/B%2f1/server.txt", "TipoSistema=<S>1\r\n");
    auto connection = connect();
    EXPECT_EQ(CoSvr_SysInfo::Create(connection)->GetServers(2), "A-1\r\n");
}

// Writes of one record at once, each on its own connection: every one succeeds, the record is one
// of them whole, and no temporary file is left behind.
TEST_F(Service, ConcurrentWritesOfOneRecordAllSucceed)
{
    // 8 writers make 15 writes each on their own connections, and returns of false and exceptions
    // alike are counted as failures.
    constexpr int kWriters = 8, kWrites = 15;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(kv::TestThread([&, w] {
            auto connection = connect();
            auto svr = CoSvr_SysInfo::Create(connection);
            for (int i = 0; i < kWrites; ++i) {
                try {
                    if (!svr->SetServer("K/1", "JUAN", "Escritor=" + std::to_string(w) + std::string(4000, 'x') + "\r\n"))
                        ++failures;
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        }));
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(failures, 0);

    auto connection = connect();
    const std::string record = CoSvr_SysInfo::Create(connection)->GetServer("K/1", 0);
    // Each writer index is one digit, so every record is 10 + 4000 + 2 = 4012 bytes. Any other
    // size would mean a torn or merged write.
    EXPECT_EQ(record.size(), std::string("Escritor=0").size() + 4000 + 2);
    EXPECT_EQ(record.rfind("Escritor=", 0), 0u);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.path() / "installations" / "K%2F1"))
        files.push_back(entry.path().filename().string());
    // Only server.txt remains, so no temporary file from the writes is left in the folder.
    EXPECT_EQ(files, std::vector<std::string>{"server.txt"});
}

// A write that fails tells the client so without naming the service's files.
TEST_F(Service, FailedWriteNamesNoPath)
{
    // A folder sitting where server.txt belongs makes the write fail.
    std::filesystem::create_directories(temp_.path() / "installations" / "K%2F2" / "server.txt");
    auto connection = connect();
    try {
        CoSvr_SysInfo::Create(connection)->SetServer("K/2", "JUAN", "HlNumber=K/2\r\n");
        ADD_FAILURE() << "written over a folder";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No fue posible guardar el registro");
        // The message must not contain the store's path.
        EXPECT_EQ(e.Message().find(temp_.path().string()), std::string::npos);
    }
}

} // namespace
} // namespace kv::sysinfo
