#include "OpenboxSession.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace kv::launcher::testing {

namespace {

constexpr int OpenboxLimit = 30000;   // ms

bool Framed(const QWidget& window)
{
    return window.windowHandle() && window.windowHandle()->frameMargins().top() > 0;
}

// openbox announces itself on the root window before it takes new windows in hand, and a window
// shown in between is never mapped: it is ready once it frames one, shown again until it does.
void WaitUntilFramingWindows()
{
    QWidget probe;
    probe.setWindowTitle(QStringLiteral("openbox"));
    probe.resize(40, 40);
    QDeadlineTimer end(OpenboxLimit);
    while (!Framed(probe) && !end.hasExpired()) {
        probe.show();
        if (!QTest::qWaitFor([&] { return Framed(probe); }, 500)) probe.hide();
    }
}

} // namespace

OpenboxSession::OpenboxSession()
{
    char program[] = "openbox", option[] = "--sm-disable";
    char* argv[] = {program, option, nullptr};
    if (::posix_spawnp(&pid_, program, nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    QDeadlineTimer end(OpenboxLimit);
    while (pid_ && !end.hasExpired() && !ProgramOutput("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
        QTest::qWait(20);
    if (pid_) WaitUntilFramingWindows();
}

OpenboxSession::~OpenboxSession()
{
    if (!pid_) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

QString ProgramOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(OpenboxLimit);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace kv::launcher::testing
