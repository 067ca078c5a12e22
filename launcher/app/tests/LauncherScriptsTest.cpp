// The scripts a user runs before the launcher shows: scripts/build on a built tree goes straight on
// (no configure, no "Compilando" line), scripts/setup asks the package database once for every
// package, and scripts/launcher without a display says so and starts nothing. The scripts run as
// child processes in throw-away folders; the package tools are fakes first on PATH.

#include "demo/remote/ChildProcess.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// scripts/setup with fake package tools: dpkg-query answers every package installed but those
// named in MISSING, and each tool logs its arguments, one call a line.
class SetupScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string log = (folder_.path() / "calls.log").string();
        WriteFile(Bin() / "dpkg-query",
                  "#!/bin/sh\nprintf 'dpkg-query %s \\n' \"$(echo \"$*\" | tr '\\n' ' ')\" >> " + log +
                      "\nfor p; do case \"$p\" in -*) ;; *) "
                      "case \" $MISSING \" in *\" $p \"*) ;; *) echo \"$p install ok installed\" ;; esac ;; esac; done\n",
                  true);
        WriteFile(Bin() / "apt-get", "#!/bin/sh\necho \"apt-get $*\" >> " + log + "\n", true);
        WriteFile(Bin() / "sudo", "#!/bin/sh\nexec \"$@\"\n", true);
    }
    fs::path Bin() const { return folder_.path() / "bin"; }
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        std::istringstream lines(ReadFile(folder_.path() / "calls.log"));
        for (std::string line; std::getline(lines, line);) calls.push_back(line);
        return calls;
    }
    Ended Setup(const std::string& missing)
    {
        const char* path = std::getenv("PATH");
        return RunScript({KV_SOURCE_DIR "/scripts/setup"}, folder_.path() / "setup",
                   {"PATH=" + Bin().string() + ":" + (path ? path : "/usr/bin:/bin"), "MISSING=" + missing});
    }

private:
    kv::testing::TempFolder folder_;
};

// One query for all packages; the registry is asked only when something is missing, and only the
// missing packages are installed.
TEST_F(SetupScript, OneQueryForAllPackagesAndOnlyTheMissingInstalled)
{
    struct Case { std::string missing; std::vector<std::string> installs; };
    const Case cases[] = {{"", {}}, {"openbox xdotool", {"apt-get install -y --no-install-recommends xdotool openbox"}}};
    for (const Case& c : cases) {
        fs::remove(Bin().parent_path() / "calls.log");
        const Ended ended = Setup(c.missing);
        EXPECT_EQ(ended.status, 0) << ended.output;
        std::vector<std::string> queries, installs;
        bool updated = false;
        for (const std::string& call : Calls()) {
            if (call.rfind("dpkg-query", 0) == 0) queries.push_back(call);
            else if (call == "apt-get update") updated = true;
            else installs.push_back(call);
        }
        ASSERT_EQ(queries.size(), 1u) << "missing: " << c.missing;
        EXPECT_NE(queries[0].find(" cmake "), std::string::npos) << queries[0];
        EXPECT_NE(queries[0].find(" openbox "), std::string::npos) << "the screen tests' window manager";
        EXPECT_EQ(updated, !c.installs.empty()) << "missing: " << c.missing;
        EXPECT_EQ(installs, c.installs) << "missing: " << c.missing;
    }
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
