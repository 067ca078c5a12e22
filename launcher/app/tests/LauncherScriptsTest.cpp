// The scripts a user runs before the launcher shows: scripts/build on a built tree goes straight on
// (no configure, no "Compilando" line), scripts/setup installs only what the package database
// lacks, and scripts/launcher without a display says so and starts nothing. The scripts run as
// child processes in throw-away folders.

#include "demo/remote/ChildProcess.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace kv::launcher {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto ScriptLimit = 120s;

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& text, bool program = false)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    if (program) fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
}

struct Ended {
    int status;
    std::string output;   // both streams
};

Ended RunScript(const std::vector<std::string>& arguments, const fs::path& outputs, const std::vector<std::string>& environment)
{
    demo::ChildProcess child(arguments, outputs, environment);
    const auto status = child.WaitExit(ScriptLimit);
    if (!status) child.Stop(10s);
    return {status.value_or(-1), child.Output() + child.Errors()};
}

// scripts/build copied into a tree of one small program, with a setup that has nothing to install.
class BuildScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(Tree() / "scripts/build", ReadFile(KV_SOURCE_DIR "/scripts/build"), true);
        WriteFile(Tree() / "scripts/setup", "#!/bin/sh\n", true);
        WriteFile(Tree() / "CMakeLists.txt",
                  "cmake_minimum_required(VERSION 3.25)\nproject(probe C)\nadd_executable(probe probe.c)\n");
        WriteFile(Tree() / "probe.c", "int main(void) { return 0; }\n");
    }
    fs::path Tree() const { return folder_.path() / "tree"; }
    Ended Build(const std::string& name)
    {
        // The caller's KOVEX_BUILD would make the script build nothing.
        return RunScript({(Tree() / "scripts/build").string(), "probe"}, folder_.path() / name, {"KOVEX_BUILD="});
    }

private:
    kv::testing::TempFolder folder_;
};

// The first start configures and compiles; the next one on the built tree neither configures
// (build.ninja stays as it was) nor prints a word; a changed source is compiled again.
TEST_F(BuildScript, ABuiltTreeStartsWithoutConfigureOrCompileLine)
{
    const Ended first = Build("first");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("Compilando"), std::string::npos) << first.output;
    ASSERT_TRUE(fs::exists(Tree() / "build/release/probe"));
    const fs::path manifest = Tree() / "build/release/build.ninja";
    const auto configured = fs::last_write_time(manifest);

    const Ended second = Build("second");
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output, "") << "nothing was compiled";
    EXPECT_EQ(fs::last_write_time(manifest), configured) << "the build folder was configured again";

    WriteFile(Tree() / "probe.c", "int main(void) { return 1; }\n");
    const Ended changed = Build("changed");
    EXPECT_EQ(changed.status, 0) << changed.output;
    EXPECT_NE(changed.output.find("Compilando"), std::string::npos) << changed.output;
}

// scripts/setup against the machine's real dpkg-query, asked about a copy of the real package
// database in which some packages are unknown or removed (DPKG_ADMINDIR), as on a fresh machine.
// apt-get and sudo are stand-ins that record their arguments, one call a line, and answer as the
// real tools do: apt-get prints its progress and, told to fail, an "E:" line and status 100.
class SetupScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string log = (folder_.path() / "calls.log").string();
        WriteFile(Bin() / "apt-get",
                  "#!/bin/sh\necho \"apt-get $*\" >> " + log +
                      "\necho 'Reading package lists... Done'\n"
                      "if [ \"$1\" = install ] && [ -n \"$APT_FAILS\" ]; then\n"
                      "  echo \"E: Unable to locate package $APT_FAILS\" >&2; exit 100\nfi\n",
                  true);
        WriteFile(Bin() / "sudo", "#!/bin/sh\necho \"sudo $*\" >> " + log + "\nexec \"$@\"\n", true);
    }
    fs::path Bin() const { return folder_.path() / "bin"; }
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        std::istringstream lines(ReadFile(folder_.path() / "calls.log"));
        for (std::string line; std::getline(lines, line);) calls.push_back(line);
        return calls;
    }
    // The real database with the stanzas of `unknown` left out and those of `removed` marked as
    // removed with their configuration left.
    void Database(const std::set<std::string>& unknown, const std::set<std::string>& removed)
    {
        const char* real = std::getenv("DPKG_ADMINDIR");
        std::istringstream in(ReadFile(fs::path(real && *real ? real : "/var/lib/dpkg") / "status"));
        std::string out, stanza;
        const auto flush = [&] {
            const auto name = stanza.substr(9, stanza.find('\n') - 9);   // "Package: <name>\n" comes first
            if (stanza.rfind("Package: ", 0) == 0 && unknown.contains(name)) stanza.clear();
            if (removed.contains(name)) {
                const auto at = stanza.find("Status: install ok installed");
                if (at != std::string::npos) stanza.replace(at, 28, "Status: deinstall ok config-files");
            }
            out += stanza + "\n";
            stanza.clear();
        };
        for (std::string line; std::getline(in, line);) {
            if (line.empty()) flush();
            else stanza += line + "\n";
        }
        if (!stanza.empty()) flush();
        WriteFile(Admin() / "status", out);
        fs::create_directories(Admin() / "updates");
        fs::create_directories(Admin() / "info");
    }
    Ended Setup(const std::string& aptFails = "")
    {
        fs::remove(folder_.path() / "calls.log");
        const char* path = std::getenv("PATH");
        return RunScript({KV_SOURCE_DIR "/scripts/setup"}, folder_.path() / "setup",
                   {"PATH=" + Bin().string() + ":" + (path ? path : "/usr/bin:/bin"), "DPKG_ADMINDIR=" + Admin().string(),
                    "APT_FAILS=" + aptFails});
    }

private:
    fs::path Admin() const { return folder_.path() / "dpkg"; }
    kv::testing::TempFolder folder_;
};

// With every package present the script asks no registry and says nothing. Packages unknown to the
// database (the real dpkg-query then fails) or removed with their configuration left are installed
// in one refresh and one install, and only they: "clang" counts as missing though the name is part
// of the installed "libclang-rt-14-dev".
TEST_F(SetupScript, InstallsOnlyTheMissingWhateverThePackageDatabaseAnswers)
{
    struct Case { std::set<std::string> unknown, removed; std::vector<std::string> installs; };
    const Case cases[] = {
        {{}, {}, {}},
        {{"clang", "xdotool"}, {"openbox"}, {"apt-get update", "apt-get install -y --no-install-recommends clang xdotool openbox"}},
    };
    for (const Case& c : cases) {
        Database(c.unknown, c.removed);
        const Ended ended = Setup();
        EXPECT_EQ(ended.status, 0) << ended.output;
        std::vector<std::string> expected;   // a plain account goes through sudo, which then runs apt-get
        for (const std::string& call : c.installs) {
            if (geteuid() != 0) expected.push_back("sudo " + call);
            expected.push_back(call);
        }
        EXPECT_EQ(Calls(), expected);
        if (c.installs.empty()) EXPECT_EQ(ended.output, "") << "a complete set of packages passes in silence";
    }
}

// A failing install is shown (apt-get's own error and the script's line) and ends the script with a
// failure.
TEST_F(SetupScript, AFailedInstallIsShownAndFails)
{
    Database({"xdotool"}, {});
    const Ended ended = Setup("xdotool");
    EXPECT_NE(ended.status, 0) << ended.output;
    EXPECT_NE(ended.output.find("E: Unable to locate package xdotool"), std::string::npos) << ended.output;
    EXPECT_NE(ended.output.find("no pudo instalar xdotool"), std::string::npos) << ended.output;
}

// Without a display the script says so in Spanish and ends with a failure before it builds,
// prepares or starts anything.
TEST(LauncherScript, WithoutADisplayItSaysSoAndStartsNothing)
{
    kv::testing::TempFolder folder;
    const fs::path root = folder.path() / "root";
    // A prepared installation: the script would otherwise spend its time preparing one.
    WriteFile(root / "demo-prepared", "");
    const Ended ended = RunScript({KV_SOURCE_DIR "/scripts/launcher"}, folder.path() / "launcher",
                            {"DISPLAY=", "WAYLAND_DISPLAY=", "KOVEX_ROOT=" + root.string(), "KOVEX_BUILD=" KV_BUILD_DIR});
    EXPECT_NE(ended.status, 0) << ended.output;
    EXPECT_NE(ended.output.find("No hay una pantalla gráfica"), std::string::npos) << ended.output;
    EXPECT_EQ(ended.output.find("(pid "), std::string::npos) << "a service was started:\n" << ended.output;
    std::vector<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(root)) made.push_back(entry.path().string());
    EXPECT_EQ(made, std::vector<std::string>{(root / "demo-prepared").string()}) << "the script left files behind";
}

} // namespace
} // namespace kv::launcher
