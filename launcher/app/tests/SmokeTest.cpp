// The real program over the real daemons (the launcher road's installation), offscreen: it signs
// ana on, reaches the message loop with no password left in its arguments, and a SIGTERM ends it
// without a question, the layout saved; started again, it comes up on that layout.

#include "launcher/tests/road/RoadInstallation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

namespace kv::launcher {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string CommandLineOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<fs::path> FindFile(const fs::path& folder, const std::string& name)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied))
        if (entry.path().filename() == name) return entry.path();
    return std::nullopt;
}

TEST(QuendalSmoke, ReachesTheLoopAndEndsBySigtermWithTheLayoutSaved)
{
    road::RoadInstallation installation;
    for (const int start : {1, 2}) {
        demo::ChildProcess quendal({KV_QUENDAL, "DEMO01/001", "A", "ana", "Comercial Andes Ltda.", "", "(demo)"},
                                   installation.Root() / "quendal", {"QT_QPA_PLATFORM=offscreen"});
        quendal.WaitForOutput(std::regex("quendal: en marcha \\(pid ([0-9]+)\\)"), 60s);

        const std::string arguments = CommandLineOf(quendal.Pid());
        EXPECT_NE(arguments.find(std::string("ana") + '\0' + "Comercial Andes Ltda." + '\0' + '\0' + "()" + '\0'),
                  std::string::npos);
        EXPECT_EQ(arguments.find("demo"), std::string::npos);

        EXPECT_EQ(quendal.Stop(20s), 0) << "start " << start << quendal.Output() << quendal.Errors();
        const auto settings = FindFile(installation.Root(), "menu_ana.ini");
        ASSERT_TRUE(settings.has_value()) << quendal.Errors();
        EXPECT_NE(road::ReadText(*settings).find("[Menu]"), std::string::npos);
        EXPECT_TRUE(FindFile(installation.Root(), "menu_ana_dock.ini").has_value());
    }
}

} // namespace
} // namespace kv::launcher
