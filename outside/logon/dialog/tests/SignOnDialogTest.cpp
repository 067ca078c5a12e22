// The sign-on dialog on a real display: what it shows, how the user answers it and what it hands
// over on its output, as kvlogon-dialog runs it.

#include "outside/logon/dialog/DialogProgram.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kv::logond {
namespace {

const SignOnFacts kFacts{QStringLiteral("ana"), QStringLiteral("Distribuidora Pacífico S.A."),
                         QStringLiteral("DEMO01/001"), QString()};
const QString kTyped = QStringLiteral("Zorzal-7319 ñ");

void WaitExposed(QWidget& widget)
{
    QElapsedTimer timer;
    timer.start();
    while ((!widget.windowHandle() || !widget.windowHandle()->isExposed()) && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
}

// Saves the picture as <name>.png in the folder KV_SHOT_DIR names, for review.
void KeepShot(const QImage& image, const char* name)
{
    const char* folder = std::getenv("KV_SHOT_DIR");
    if (!folder || !*folder) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(name) + ".png"), "PNG");
}

// Types `text` as key presses carrying their characters: QTest's own keyClicks takes ASCII only.
void Type(QWidget* widget, const QString& text)
{
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

std::string Drain(int fd)
{
    std::string bytes;
    char chunk[256];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(got));
    return bytes;
}

struct Outcome {
    int code = -1;
    std::string written;
};

// Runs the dialog as the program does; `answer` acts on it once it is on the screen. A dialog that
// never shows is rejected after a few seconds, so a fault ends the test instead of hanging it.
Outcome RunAnswered(const std::function<void(SignOnDialog&)>& answer)
{
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    QTimer watch;
    int ticks = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<SignOnDialog*>(window);
            if (!dialog || !dialog->isVisible()) continue;
            if (dialog->windowHandle()->isExposed() || ++ticks > 250) {
                watch.stop();
                if (ticks > 250) dialog->reject();
                else answer(*dialog);
                return;
            }
        }
    });
    watch.start(20);
    Outcome outcome;
    outcome.code = RunSignOnDialog(kFacts, ends[1]);
    ::close(ends[1]);
    outcome.written = Drain(ends[0]);
    ::close(ends[0]);
    return outcome;
}

TEST(SignOnDialog, ShowsWhoSignsOnAndMasksThePassword)
{
    SignOnDialog dialog(kFacts);
    dialog.show();
    WaitExposed(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Iniciar sesión"));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dialog.userLabel->text(), kFacts.user);
    EXPECT_EQ(dialog.companyLabel->text(), kFacts.company);
    EXPECT_EQ(dialog.installationLabel->text(), kFacts.installation);
    EXPECT_EQ(dialog.okButton->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(dialog.cancelButton->text(), QStringLiteral("Cancelar"));
    EXPECT_FALSE(dialog.noticeLabel->isVisible()) << "the first asking has no notice";
    EXPECT_TRUE(dialog.okButton->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), dialog.passwordBox);

    Type(dialog.passwordBox, kTyped);
    EXPECT_EQ(dialog.passwordBox->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.passwordBox->text(), kTyped);
    EXPECT_FALSE(dialog.passwordBox->displayText().contains(QStringLiteral("Zorzal")));

    // Nothing is cut: every text gets the room it asks for, in a window of a dialog's size.
    for (QWidget* part : std::vector<QWidget*>{dialog.userLabel, dialog.companyLabel, dialog.installationLabel,
                                               dialog.okButton, dialog.cancelButton})
        EXPECT_GE(part->width(), part->sizeHint().width()) << part->metaObject()->className();
    EXPECT_GE(dialog.width(), 380);
    EXPECT_LE(dialog.width(), 640);
    EXPECT_LE(dialog.height(), 320);
    KeepShot(dialog.grab().toImage(), "kvlogon-dialog");
}

// Enter or "Aceptar" hands over exactly what was typed, as UTF-8 (an empty password too); Esc,
// "Cancelar" or closing the window hands over nothing.
TEST(SignOnDialog, HandsOverWhatWasTypedOnlyWhenAccepted)
{
    struct Case {
        const char* name;
        QString typed;
        std::function<void(SignOnDialog&)> finish;
        int code;
    };
    const auto key = [](Qt::Key pressed) { return [pressed](SignOnDialog& d) { QTest::keyClick(d.passwordBox, pressed); }; };
    const std::vector<Case> cases{
        {"Enter", kTyped, key(Qt::Key_Return), DialogTyped},
        {"Aceptar", kTyped, [](SignOnDialog& d) { QTest::mouseClick(d.okButton, Qt::LeftButton); }, DialogTyped},
        {"Enter sin clave", QString(), key(Qt::Key_Return), DialogTyped},
        {"Esc", kTyped, key(Qt::Key_Escape), DialogCancelled},
        {"Cancelar", kTyped, [](SignOnDialog& d) { QTest::mouseClick(d.cancelButton, Qt::LeftButton); },
         DialogCancelled},
        {"cierre de la ventana", kTyped, [](SignOnDialog& d) { d.close(); }, DialogCancelled},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunAnswered([&c](SignOnDialog& dialog) {
            Type(dialog.passwordBox, c.typed);
            c.finish(dialog);
        });
        EXPECT_EQ(outcome.code, c.code) << c.name;
        EXPECT_EQ(outcome.written, c.code == DialogTyped ? c.typed.toStdString() : std::string()) << c.name;
    }
}

// Asked again after a wrong password, the dialog says so above the form, in full, with an empty
// password box.
TEST(SignOnDialog, AskedAgainItSaysTheLastPasswordWasWrong)
{
    SignOnFacts facts = kFacts;
    facts.notice = QStringLiteral("Usuario o clave no válidos. Intento 2 de 3.");
    SignOnDialog dialog(facts);
    dialog.show();
    WaitExposed(dialog);
    ASSERT_TRUE(dialog.noticeLabel->isVisible());
    EXPECT_EQ(dialog.noticeLabel->text(), facts.notice);
    EXPECT_GE(dialog.noticeLabel->width(), dialog.noticeLabel->sizeHint().width());
    EXPECT_LT(dialog.noticeLabel->geometry().bottom(), dialog.passwordBox->geometry().top());
    EXPECT_EQ(dialog.passwordBox->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), dialog.passwordBox);
    // The notice is in the picture: some of its pixels are the notice's red.
    const QImage picture = dialog.grab().toImage();
    const QRect area = dialog.noticeLabel->geometry();
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            red += pixel.red() > 120 && pixel.green() < 80 && pixel.blue() < 80;
        }
    EXPECT_GT(red, 20) << "no red text where the notice is";
    KeepShot(picture, "kvlogon-dialog-retry");
}

TEST(SignOnDialog, TakesItsFactsFromNamedOptions)
{
    struct Case {
        std::vector<const char*> argv;
        bool accepted;
    };
    const std::vector<Case> cases{
        {{"d", "--user", "ana", "--company", "2", "--installation", "DEMO01/001"}, true},
        {{"d", "--installation", "DEMO01/001", "--user", "ana"}, true},
        {{"d", "--company", "2"}, false},
        {{"d", "--user", " "}, false},
        {{"d", "--user"}, false},
        {{"d", "--user", "ana", "--user", "eva"}, false},
        {{"d", "--user", "ana", "-platform", "offscreen"}, false},
        {{"d", "--user", "ana", "--notice", "Intento 2 de 3."}, true},
        {{"d", "--user", "ana", "--notice"}, false},
        {{"d", "--user", "ana", "--notice", "a", "--notice", "b"}, false},
    };
    for (const Case& c : cases) {
        const auto facts = ParseDialogArguments(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(facts.has_value(), c.accepted) << c.argv.size() << " " << c.argv.back();
    }
    const char* argv[] = {"d", "--user", "ana", "--company", "Distribuidora Pacífico S.A.", "--installation", "X/1"};
    const auto facts = ParseDialogArguments(7, argv);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->user, QStringLiteral("ana"));
    EXPECT_EQ(facts->company, kFacts.company);
    EXPECT_EQ(facts->installation, QStringLiteral("X/1"));
    EXPECT_EQ(facts->notice, QString());
}

// The program itself: bad arguments end it at once with 2 and nothing on its output; good ones put
// the dialog on the display, where it waits for the user (it is still there a moment later).
TEST(SignOnDialogProgram, RefusesBadArgumentsAndOtherwiseWaitsForTheUser)
{
    struct Started {
        pid_t pid = -1;
        int output = -1;
    };
    const auto start = [](std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        Started started;
        EXPECT_EQ(posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        started.output = ends[0];
        return started;
    };
    const auto exitCode = [](pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    };

    const Started bad = start({KV_LOGON_DIALOG, "--company", "2"});
    EXPECT_EQ(Drain(bad.output), "");
    EXPECT_EQ(exitCode(bad.pid), DialogFailed);
    ::close(bad.output);

    const Started good = start({KV_LOGON_DIALOG, "--user", "ana", "--company", "2", "--installation", "DEMO01/001"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int status = 0;
    EXPECT_EQ(::waitpid(good.pid, &status, WNOHANG), 0) << "the dialog did not wait for the user";
    ::kill(good.pid, SIGTERM);
    EXPECT_EQ(exitCode(good.pid), 128 + SIGTERM);
    EXPECT_EQ(Drain(good.output), "");
    ::close(good.output);
}

} // namespace
} // namespace kv::logond
