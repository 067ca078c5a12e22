// Module programs started by the launcher reach the launcher's live session: the launcher's
// log-on session signs on through this account's kvlogond at vostreld (over the demo installation
// served by kvsysinfod), then starts kvmodule, installed under a menu program's name, with the
// shell start and the session's command line, and kvmodule's own report says whether the log-on
// server took it into the session. Everything runs as scripts/launcher sets it up: kvlogond names
// no installation of its own, no display (so it never asks for a password), and this process's
// environment says nothing of the installation; the launcher's start must tell the program.

#include "launcher/core/TLogueo.h"
#include "launcher/core/TLogueoDesktop.h"
#include "demo/remote/DemoServices.h"
#include "platform/logon/MakeLogOnServer.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "runtime/os/Os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

namespace kv::launcher {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* Installation = demo::DemoServices::Installation;
constexpr const char* Pacifico = "Distribuidora Pacífico S.A.";

std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The report kvmodule writes as it ends (whole, by a rename); empty when none came in time.
std::string WaitForReport(const fs::path& file)
{
    for (int i = 0; i < 1500; ++i) {
        std::error_code ec;
        if (fs::exists(file, ec)) return ReadWhole(file);
        std::this_thread::sleep_for(20ms);
    }
    return {};
}

// The value of `key` in a report ("key=value" lines); "(sin línea)" when there is no such line.
std::string ReportValue(const std::string& report, const std::string& key)
{
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "(sin línea)";
}

class ModuleSession : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        try {
            Start();
        } catch (const std::exception& error) {
            setUpFailure_ = error.what();
        }
    }
    static void TearDownTestSuite()
    {
        logond_.reset();
        services_.reset();
        root_.reset();
    }

    static void Start()
    {
        // kvmodule, on a display, would wait for its window to be closed: it gets none.
        for (const char* name : {"KOVEX_INSTALLATION", "KOVEX_LOGON_SOCKET", "KOVEX_SESSION_SOCKET",
                                 "KOVEX_MODULE_REPORT", "DISPLAY", "WAYLAND_DISPLAY"})
            ::unsetenv(name);
        root_ = std::make_unique<kv::testing::TempFolder>();
        demo::DemoServicesSetup setup;
        setup.root = root_->path();
        setup.sources = KV_DEMO_SOURCES;
        setup.sysinfoProgram = KV_SYSINFOD;
        setup.hostProgram = KV_VOSTRELD;
        setup.serverLibrary = KV_VOSTREL_LIBRARY;
        setup.networkUser = os::loginName();
        services_ = std::make_unique<demo::DemoServices>(setup);

        // kvlogond at this account's place under the root, as scripts/launcher starts it.
        const fs::path ini = root_->path() / "kvlogond.ini";
        std::ofstream(ini) << "[LogOn]\r\nPasswordKeyFile=" << KV_DEMO_SOURCES
                           << "/sysinfo/keys/dictionary-public.pem\r\nDomain=CENTRAL\r\n";
        logond_ = std::make_unique<demo::ChildProcess>(
            std::vector<std::string>{KV_LOGOND, "--config", ini.string(), "--session-socket",
                                     services_->UnixSocket().socketPath},
            root_->path() / "kvlogond", std::vector<std::string>{"DISPLAY=", "WAYLAND_DISPLAY="});
        logond_->WaitForOutput(std::regex("kvlogond: listening on (.*)"), 30s);

        const fs::path programs = fs::path(sysinfo::TKvSysInfoGateWay::SysClient(Installation)->SystemDir()) / "BIN";
        fs::create_directories(programs);
        fs::copy_file(KV_MODULE, programs / "ventas.exe", fs::copy_options::overwrite_existing);
        fs::permissions(programs / "ventas.exe", fs::perms(0755));
    }

    void SetUp() override
    {
        ASSERT_TRUE(services_ && logond_) << setUpFailure_;
        Desktop edges = systemDesktop();
        edges.isInteractiveUser = [] { return true; };
        edges.systemMessageBox = [this](std::int32_t, const std::string& text, const std::string& caption,
                                        std::int32_t flags) {
            boxes_.push_back(caption + ": " + text);
            return DefaultButton(flags);
        };
        desktop_ = std::make_unique<ScopedDesktop>(std::move(edges));
    }

    static std::unique_ptr<kv::testing::TempFolder> root_;
    static std::unique_ptr<demo::DemoServices> services_;
    static std::unique_ptr<demo::ChildProcess> logond_;
    static std::string setUpFailure_;
    std::vector<std::string> boxes_;
    std::unique_ptr<ScopedDesktop> desktop_;
};

std::unique_ptr<kv::testing::TempFolder> ModuleSession::root_;
std::unique_ptr<demo::DemoServices> ModuleSession::services_;
std::unique_ptr<demo::ChildProcess> ModuleSession::logond_;
std::string ModuleSession::setUpFailure_;

// Both sign-ons of scripts/launcher (the demo user with her password; this account as the
// dictionary's network user, proven by the socket, with none) and both command-line layouts (a
// menu item's process number up to 10000, and a sibling tool's above it).
TEST_F(ModuleSession, BothLayoutsReachTheLiveSessionInBothSignOns)
{
    struct SignOn {
        std::string name;
        std::string letter;
        std::string user;
        std::string password;
        std::string account;   // the letter the program gets in the long layout
    };
    const std::vector<SignOn> signOns{
        {"ana", "S", "ana", "(demo)", "A"},
        {"red", "N", os::loginName(), "()", "N"},
    };
    struct Start {
        std::int32_t process;
        std::string parameters;
        std::string layout;
    };
    const std::vector<Start> starts{{3030, "/facturas", "1"}, {10010, "/usuarios", "2"}};

    for (const SignOn& signOn : signOns) {
        TLogueo launcher(os::executablePath().string(), 0, "Quendal", logon::MakeLogOnServer,
                         {Installation, signOn.letter, signOn.user, Pacifico, "", signOn.password});
        ASSERT_TRUE(launcher.LogOnDefault(-1, -1)) << signOn.name << ": " << launcher.LastMessage();
        for (const Start& start : starts) {
            const std::string what = signOn.name + " " + std::to_string(start.process);
            const fs::path report = root_->path() / (signOn.name + "-" + std::to_string(start.process) + ".report");
            ::setenv("KOVEX_MODULE_REPORT", report.c_str(), 1);
            launcher.RunProgram("ventas.exe", start.parameters, 0, false, start.process);
            ::unsetenv("KOVEX_MODULE_REPORT");

            const std::string text = WaitForReport(report);
            ASSERT_FALSE(text.empty()) << what << ": kvmodule wrote no report";
            EXPECT_EQ(ReportValue(text, "layout"), start.layout) << what << "\n" << text;
            EXPECT_EQ(ReportValue(text, "user"), signOn.user) << what;
            EXPECT_EQ(ReportValue(text, "company"), "2") << what;
            if (start.layout == "1") {
                EXPECT_EQ(ReportValue(text, "account"), signOn.account) << what;
            }
            EXPECT_EQ(ReportValue(text, "session"), "live") << what << "\n" << text;
            EXPECT_EQ(ReportValue(text, "message"), "") << what;
            EXPECT_EQ(ReportValue(text, "descriptor"), "present") << what;
        }
        launcher.LogOff();
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// With no live session to join, the account letter of the command line decides: a platform
// account ("A") is asked for its password in kvlogond's sign-on dialog, a network user ("N"),
// which has none, is refused at once. The dialog here is a script that notes it was shown and
// cancels.
TEST_F(ModuleSession, TheAccountLetterDecidesWhetherThePasswordIsAsked)
{
    const fs::path folder = root_->path() / "con-pantalla";
    fs::create_directories(folder);
    const fs::path dialog = folder / "dialog.sh";
    std::ofstream(dialog) << "#!/bin/sh\necho \"$@\" >> '" << (folder / "asked").string() << "'\nexit 1\n";
    fs::permissions(dialog, fs::perms::owner_all);
    const fs::path ini = folder / "kvlogond.ini";
    std::ofstream(ini) << "[LogOn]\r\nPasswordKeyFile=" << KV_DEMO_SOURCES
                       << "/sysinfo/keys/dictionary-public.pem\r\nDomain=CENTRAL\r\nPasswordDialog=" << dialog.string()
                       << "\r\n";
    const fs::path socket = folder / "run" / "logon.sock";
    demo::ChildProcess logond({KV_LOGOND, "--config", ini.string(), "--session-socket",
                               services_->UnixSocket().socketPath, "--socket", socket.string()},
                              folder / "kvlogond", {"DISPLAY=:99", "WAYLAND_DISPLAY="});
    logond.WaitForOutput(std::regex("kvlogond: listening on (.*)"), 30s);

    struct Case {
        std::string letter;
        std::string user;
        bool asked;
        std::string message;
    };
    const std::vector<Case> cases{
        {"A", "ana", true, ""},
        {"N", os::loginName(), false, "No hay una sesión abierta del usuario en la empresa."},
    };
    for (const Case& c : cases) {
        fs::remove(folder / "asked");
        const fs::path report = folder / (c.letter + ".report");
        demo::ChildProcess program({KV_MODULE, " ", c.letter, c.user, "2", "3030", " ", " ", "/facturas"},
                                   folder / ("kvmodule-" + c.letter),
                                   {"KOVEX_LOGON_SOCKET=" + socket.string(), std::string("KOVEX_INSTALLATION=") +
                                    Installation, "KOVEX_MODULE_REPORT=" + report.string()});
        EXPECT_EQ(program.WaitExit(30s), 1) << c.letter << ": " << program.Errors();
        const std::string text = ReadWhole(report);
        EXPECT_EQ(ReportValue(text, "session"), "none") << c.letter << "\n" << text;
        EXPECT_EQ(ReportValue(text, "message"), c.message) << c.letter;
        EXPECT_EQ(fs::exists(folder / "asked"), c.asked) << c.letter;
    }
    if (fs::exists(folder / "asked")) {
        EXPECT_EQ(ReadWhole(folder / "asked"),
                  std::string("--user ana --company 2 --installation ") + Installation + "\n");
    }
}

} // namespace
} // namespace kv::launcher
