/*
 * Tests ShowHtmlHelp against a shell-script viewer named by KOVEX_HELP_VIEWER. The fixture writes
 * a help file and the script in the temporary root, and it records every message passed to the
 * help error reporter as "owner|text|caption". The cases cover a missing viewer or file, a viewer
 * that gets both arguments, and a viewer that cannot start.
 */
#include "platform/app/HtmlHelp.h"
#include "platform/app/tests/AppFixture.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using kv::apptest::AppFixture;
using kv::os::testing::ScopedEnv;
namespace fs = std::filesystem;

namespace {

class HtmlHelp : public AppFixture {
protected:
    HtmlHelp()
    {
        // The reporter is installed before each test and cleared in the destructor, so the lambda
        // never outlives the captured this.
        kv::SetHelpErrorReporter([this](std::intptr_t owner, const std::string& text, const std::string& caption) {
            shown.push_back(std::to_string(owner) + "|" + text + "|" + caption);
        });
        std::ofstream(help) << "help";
        // The script writes its two arguments to a .tmp file and then renames it to .out, so the
        // waiting test never reads a half-written file; $0 is the script's own path.
        std::ofstream(viewer) << "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.out\"\n";
        fs::permissions(viewer, fs::perms(0755));
    }
    ~HtmlHelp() override { kv::SetHelpErrorReporter(nullptr); }

    std::vector<std::string> shown;
    fs::path help = root() / "Ayuda Ventas.chm";
    fs::path viewer = root() / "viewer.sh";
};

} // namespace

TEST_F(HtmlHelp, MissingFileOrNoViewerGivesFalseAndShowsNothing)
{
    ScopedEnv noViewer("KOVEX_HELP_VIEWER", std::nullopt);
    EXPECT_FALSE(kv::ShowHtmlHelp(help.string(), 10, 7));
    ScopedEnv withViewer("KOVEX_HELP_VIEWER", viewer.string());
    EXPECT_FALSE(kv::ShowHtmlHelp((root() / "nada.chm").string(), 10, 7));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(fs::exists(viewer.string() + ".out"));
}

TEST_F(HtmlHelp, ViewerGetsTheFileAndTheContext)
{
    ScopedEnv withViewer("KOVEX_HELP_VIEWER", viewer.string());
    EXPECT_TRUE(kv::ShowHtmlHelp(help.string(), 835, 7));
    const fs::path out = viewer.string() + ".out";
    // The viewer runs on its own time: its output is waited for, bounded far beyond a loaded machine.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !fs::exists(out) && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), help.string() + "|835\n");
    EXPECT_TRUE(shown.empty());
}

TEST_F(HtmlHelp, ViewerThatCannotStartShowsTheTopicErrorAndAnswersTrue)
{
    ScopedEnv withViewer("KOVEX_HELP_VIEWER", (root() / "no-viewer").string());
    EXPECT_TRUE(kv::ShowHtmlHelp(help.string(), 1, 7));
    EXPECT_EQ(shown, std::vector<std::string>{"7|Tópico de la ayuda no encontrada|Error"});
}
