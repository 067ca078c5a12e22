// What a caller that has not signed on learns from a failure of the server's own files: what is
// missing, by its name, never the folder the server keeps it in. The whole path goes to the log.

#include "server/objects/tests/SessionTestSupport.h"

#include "platform/log/TLogFile.h"
#include "platform/sysinfo/SysInfoSettings.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kv::objects::testing {
namespace {

namespace fs = std::filesystem;

using CallerErrorPaths = SessionTest;

std::string everyLog(const fs::path& root)
{
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".log") {
            std::ifstream in(entry.path(), std::ios::binary);
            all += std::string(std::istreambuf_iterator<char>(in), {});
        }
    return all;
}

// As in the host daemon, each worker thread logs through the logger of the object it serves.
struct ServerHostMode {
    ServerHostMode() { SetServerHostMode(true); }
    ~ServerHostMode() { SetServerHostMode(false); }
};

TEST_P(CallerErrorPaths, AMissingKeyOrCatalogueIsNamedWithoutItsFolder)
{
    const ServerHostMode hostMode;
    const std::string tagged = Tagged(SignOn("SRV1", "ana"));
    struct Case {
        const char* what;
        fs::path removed;
        std::string named;
    };
    // The files go one after the other: with the catalogue gone too, the missing key's failure is
    // told through the result that says the catalogue is missing.
    const std::vector<Case> cases = {
        {"the tag key", sysinfo::CommonDataFolder() / "Keys" / "DescriptorTag.pem",
         "No se encuentra la clave privada de cifrado \"DescriptorTag.pem\""},
        {"the message catalogue", root() / "system" / "talvo_msg.atg", "El archivo de mensajes talvo_msg.atg no existe"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(fs::remove(c.removed)) << c.what;
        auto handle = Session("SRV1");
        std::string user;
        Variant value;
        Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetUserName(tagged, user, value); }, Untrusted("nobody"));
        const std::string told = Message(value) + " | " + NativeMessage(value);
        EXPECT_NE(told.find(c.named), std::string::npos) << c.what << ": " << told;
        EXPECT_EQ(told.find(root().string()), std::string::npos) << c.what << ": " << told;
        EXPECT_NE(everyLog(root()).find(c.removed.string()), std::string::npos) << c.what << ": the log names the path";
    }
}

KV_SESSION_TESTS(CallerErrorPaths);

} // namespace
} // namespace kv::objects::testing
