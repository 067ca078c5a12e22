// kvlogond asks a platform account that gave no password, and has no session to join, for its
// password in the sign-on dialog. The dialog here is a small script that answers as a user would
// (types a password, cancels, never answers) and notes how it was started; kvlogond runs over the
// demo installation as in KvlogondTest.cpp, with a display named in its environment.

#include "outside/logon/tests/KvlogondFixture.h"
#include "platform/app/TKvApplication.h"
#include "runtime/ini/IniFile.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace kv::logond {
namespace {

constexpr const char* kTyped = "Zorzal-7319";   // ana's password while these tests run
constexpr const char* kWrong = "Mirlo-0000";
const std::vector<std::string> kDisplay{"DISPLAY=:99", "WAYLAND_DISPLAY="};

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file under `folder`, read whole, joined: what a reader of the daemon's traces would see.
std::string EverythingUnder(const fs::path& folder)
{
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) all += ReadWhole(entry.path());
    return all;
}

class KvlogondDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        installation_ = new Installation();
        // Every kind of line kvlogond writes goes to a text log in a folder of its own.
        IniFile log(TKvApplication::GetCommonDataFolder("") + "Log.Ini");
        log.writeString("kvlogond", "Archivo_Texto_Nivel", "4095");
        log.writeString("kvlogond", "Archivo_Texto_Directorio", LogFolder().string() + "/");
        fs::create_directories(LogFolder());
        SetPassword("demo", kTyped);
    }
    static void TearDownTestSuite()
    {
        SetPassword(kTyped, "demo");
        delete installation_;
    }

    static fs::path LogFolder() { return installation_->Root() / "kvlogond-logs"; }

    static void SetPassword(const std::string& from, const std::string& to)
    {
        Daemon daemon(installation_->Root(), installation_->SessionSocket(), "clave");
        auto server = daemon.Connect();
        std::string message;
        ASSERT_TRUE(server->LogOn(kInstallation, false, "ana", from, kPacifico, "Prueba", 0, 0, 0, message)) << message;
        ASSERT_TRUE(server->GetUser()->ChangePassword(from, to));
        server->LogOff();
    }

    // A kvlogond whose dialog is a script running `answer` (shell words) after noting its command
    // line and its process number in the daemon's folder; `program` names another dialog instead.
    std::unique_ptr<Daemon> DaemonWithDialog(const std::string& answer, const std::vector<std::string>& environment,
                                             const std::string& moreIni = "", const std::string& program = "dialog.sh")
    {
        const fs::path folder = installation_->Root() / ("logon" + std::to_string(++daemons_));
        fs::create_directories(folder);
        const fs::path script = folder / "dialog.sh";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s\\n' \"$0\" \"$@\" > '" << (folder / "dialog-argv").string() << "'\n"
                              << "echo $$ > '" << (folder / "dialog-pid").string() << "'\n"
                              << answer << "\n";
        fs::permissions(script, fs::perms::owner_all);
        return std::make_unique<Daemon>(installation_->Root(), installation_->SessionSocket(), folder.filename(),
                                        "PasswordDialog=" + program + "\r\n" + moreIni, environment);
    }

    static bool SignOnWithoutPassword(logon::ILogOn& server, bool networkUser, std::string& message)
    {
        return server.LogOn(kInstallation, networkUser, "ana", kNoPassword, kPacifico, "Prueba", 0, 0, 0, message);
    }

    static bool DialogShown(const Daemon& daemon) { return fs::exists(daemon.Folder() / "dialog-argv"); }

    // Neither the daemon's output nor its log nor the dialog's command line holds `password`.
    static void ExpectNowhere(Daemon& daemon, const std::string& password)
    {
        EXPECT_EQ(daemon.Process().Output().find(password), std::string::npos);
        EXPECT_EQ(daemon.Process().Errors().find(password), std::string::npos);
        EXPECT_EQ(ReadWhole(daemon.Folder() / "dialog-argv").find(password), std::string::npos);
        const std::string log = EverythingUnder(LogFolder());
        EXPECT_NE(log.find("kvlogond LogOn"), std::string::npos) << "nothing was logged: the check would be empty";
        EXPECT_EQ(log.find(password), std::string::npos);
    }

    static Installation* installation_;
    static int daemons_;   // each daemon gets a folder of its own, whichever test starts it
};

Installation* KvlogondDialog::installation_ = nullptr;
int KvlogondDialog::daemons_ = 0;

// The typed password signs on as a given one does: the session is live at the session server and
// offered to the account's other programs. The dialog learns who signs on where, never more.
TEST_F(KvlogondDialog, TheTypedPasswordSignsOn)
{
    auto daemon = DaemonWithDialog(std::string("printf '%s' '") + kTyped + "'", kDisplay);
    auto launcher = daemon->Connect();
    std::string message = "sin cambiar";
    ASSERT_TRUE(SignOnWithoutPassword(*launcher, false, message)) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(launcher->GetLogOnStatus(), 0);
    EXPECT_TRUE(launcher->GetUser()->PlatformAccount());
    Variant result;
    launcher->GetCompany()->ModulesRecordset(0, result);
    EXPECT_TRUE(result.isEmpty()) << "the session server does not know the session";

    auto program = daemon->Connect();
    ASSERT_TRUE(SignOnWithoutPassword(*program, false, message)) << message;
    EXPECT_EQ(program->GetCompany()->ClientDescriptor(), launcher->GetCompany()->ClientDescriptor());

    const std::string argv = ReadWhole(daemon->Folder() / "dialog-argv");
    EXPECT_EQ(argv.substr(argv.find('\n') + 1),
              std::string("--user\nana\n--company\n") + kPacifico + "\n--installation\n" + kInstallation + "\n");
    ExpectNowhere(*daemon, kTyped);
    program->LogOff();
    launcher->LogOff();
}

// What the dialog answers decides the status: a cancel (or no answer in time) ends the sign-on
// silently with 12, a wrong password is refused with 3, and a dialog that fails or cannot start
// leaves the caller where it would be without a display (4, the reason in brackets).
TEST_F(KvlogondDialog, TheDialogsAnswerGivesTheStatus)
{
    const std::string noSession = "No hay una sesión abierta del usuario en la empresa.";
    struct Case {
        std::string answer;
        std::string program;
        std::int32_t status;
        std::string message;
    };
    const std::vector<Case> cases{
        {"exit 1", "dialog.sh", 12, ""},
        {std::string("printf '%s' '") + kWrong + "'", "dialog.sh", 3, "Usuario o clave no válidos."},
        {"exit 7", "dialog.sh", 4, noSession + " (el diálogo de clave terminó con el código 7)"},
        {"kill -SEGV $$", "dialog.sh", 4, noSession + " (el diálogo de clave terminó por la señal 11)"},
        {"head -c 2000 /dev/zero | tr '\\0' x", "dialog.sh", 4,
         noSession + " (el diálogo de clave entregó una clave demasiado larga)"},
        {"exit 0", "no-existe", 4,
         noSession + " (no se pudo iniciar el diálogo de clave " + (installation_->Root() / "logon").string()},
    };
    for (const Case& c : cases) {
        auto daemon = DaemonWithDialog(c.answer, kDisplay, "", c.program);
        auto server = daemon->Connect();
        std::string message;
        EXPECT_FALSE(SignOnWithoutPassword(*server, false, message)) << c.answer;
        EXPECT_EQ(server->GetLogOnStatus(), c.status) << c.answer;
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.answer;
        EXPECT_EQ(server->GetLogOnStatusText(), c.status == 12 ? "" : c.message.substr(0, c.message.find(" ("))) << c.answer;
        EXPECT_EQ(server->GetCompany(), nullptr) << c.answer;
        if (DialogShown(*daemon)) ExpectNowhere(*daemon, kWrong);
    }
}

// A wrong typed password is asked for again, the dialog saying why and which try it is, up to three
// tries in one sign-on: a right one on the way signs on, a cancel ends it silently, and a third
// wrong one is refused as a wrong password.
TEST_F(KvlogondDialog, AWrongTypedPasswordIsAskedForAgainUpToThreeTimes)
{
    const std::string wrong = std::string("printf '%s' '") + kWrong + "'";
    const std::string right = std::string("printf '%s' '") + kTyped + "'";
    struct Case {
        std::vector<std::string> answers;   // the dialog's answer at each showing
        bool signedOn;
        std::int32_t status;
        std::string message;
    };
    const std::vector<Case> cases{
        {{wrong, wrong, right}, true, 0, ""},
        {{wrong, "exit 1"}, false, 12, ""},
        {{wrong, wrong, wrong, right}, false, 3, "Usuario o clave no válidos."},
    };
    for (const Case& c : cases) {
        // Each showing counts itself and notes its arguments in the script's folder.
        std::string script = "d=$(dirname \"$0\"); n=$(( $(cat \"$d/count\" 2>/dev/null || echo 0) + 1 ))\n"
                             "echo $n > \"$d/count\"; echo \"$*\" >> \"$d/argv-all\"\ncase $n in\n";
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            script += std::to_string(i + 1) + ") " + c.answers[i] + " ;;\n";
        script += "esac";
        auto daemon = DaemonWithDialog(script, kDisplay);
        auto server = daemon->Connect();
        std::string message;
        EXPECT_EQ(SignOnWithoutPassword(*server, false, message), c.signedOn) << c.answers.size();
        EXPECT_EQ(server->GetLogOnStatus(), c.status) << c.answers.size();
        EXPECT_EQ(message, c.message) << c.answers.size();

        const std::size_t shown = std::min<std::size_t>(c.answers.size(), 3);
        EXPECT_EQ(ReadWhole(daemon->Folder() / "count"), std::to_string(shown) + "\n");
        std::istringstream lines(ReadWhole(daemon->Folder() / "argv-all"));
        std::vector<std::string> notices;
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find("--notice ");
            notices.push_back(at == std::string::npos ? "" : line.substr(at + 9));
        }
        std::vector<std::string> expected{""};
        for (std::size_t i = 2; i <= shown; ++i)
            expected.push_back("Usuario o clave no válidos. Intento " + std::to_string(i) + " de 3.");
        EXPECT_EQ(notices, expected) << c.answers.size();
        ExpectNowhere(*daemon, kWrong);
        if (c.signedOn) server->LogOff();
    }
}

// A dialog nobody answers is killed when the wait runs out, and the sign-on ends with 12.
TEST_F(KvlogondDialog, AnUnansweredDialogIsKilledWhenTheWaitRunsOut)
{
    auto daemon = DaemonWithDialog("exec sleep 30", kDisplay, "PasswordDialogWait=1\r\n");
    auto server = daemon->Connect();
    std::string message;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SignOnWithoutPassword(*server, false, message));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(server->GetLogOnStatus(), 12);
    EXPECT_EQ(message, "");
    const pid_t dialog = std::stoi(ReadWhole(daemon->Folder() / "dialog-pid"));
    EXPECT_NE(::kill(dialog, 0), 0) << "the dialog still runs";
}

// Only a platform account with a display is asked: a network user, or a daemon without a display,
// is refused with 4 as before, and no dialog starts.
TEST_F(KvlogondDialog, OnlyAPlatformAccountWithADisplayIsAsked)
{
    struct Case {
        std::vector<std::string> environment;
        bool networkUser;
        bool asked;
    };
    const std::vector<Case> cases{
        {kNoDisplay, false, false},
        {kDisplay, true, false},
        {{"DISPLAY=", "WAYLAND_DISPLAY=wayland-0"}, false, true},
        {{"DISPLAY=", "WAYLAND_DISPLAY=wayland-0"}, true, false},
    };
    for (const Case& c : cases) {
        auto daemon = DaemonWithDialog("exit 1", c.environment);
        auto server = daemon->Connect();
        std::string message;
        EXPECT_FALSE(SignOnWithoutPassword(*server, c.networkUser, message));
        EXPECT_EQ(server->GetLogOnStatus(), c.asked ? 12 : 4) << c.environment.back() << " " << c.networkUser;
        EXPECT_EQ(DialogShown(*daemon), c.asked) << c.environment.back() << " " << c.networkUser;
    }
}

// A sign-on waiting for its dialog holds up no other caller, and a stop does not wait for it: the
// dialog is killed and the daemon ends at once.
TEST_F(KvlogondDialog, AWaitingDialogBlocksNeitherOtherCallersNorTheStop)
{
    auto daemon = DaemonWithDialog("exec sleep 30", kDisplay);
    std::thread waiting([&daemon] {
        try {
            auto server = daemon->Connect();
            std::string message;
            SignOnWithoutPassword(*server, false, message);
        } catch (...) {   // the daemon goes away under the call
        }
    });
    for (int i = 0; i < 600 && !fs::exists(daemon->Folder() / "dialog-pid"); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(daemon->Folder() / "dialog-pid"));

    auto other = daemon->Connect();
    std::string message;
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(other->LogOn(kInstallation, false, "ana", kTyped, kPacifico, "Prueba", 0, 0, 0, message)) << message;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    other->LogOff();

    const auto stopping = std::chrono::steady_clock::now();
    EXPECT_EQ(daemon->Process().Stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s);
    waiting.join();
    // The killed dialog is gone once it has been reaped, a moment after the daemon ended. Waits 15 s
    // at most: a dialog left running ends by itself 30 s after it started, which must not pass.
    const pid_t dialog = std::stoi(ReadWhole(daemon->Folder() / "dialog-pid"));
    bool gone = ::kill(dialog, 0) != 0;
    for (int i = 0; i < 300 && !gone; ++i) {
        std::this_thread::sleep_for(50ms);
        gone = ::kill(dialog, 0) != 0;
    }
    EXPECT_TRUE(gone) << "the dialog outlived the daemon";
}

} // namespace
} // namespace kv::logond
