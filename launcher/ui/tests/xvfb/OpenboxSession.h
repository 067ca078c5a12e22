#pragma once
// The window manager of the screen tests that need one: openbox, started for real on the test's
// virtual display and stopped by its pid, and what the tests read from the display with the X
// tools (xprop, xwininfo).

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace kv::launcher::testing {

class OpenboxSession {
public:
    // Starts openbox and waits (bounded) until it frames the windows shown.
    OpenboxSession();
    ~OpenboxSession();
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;

    bool running() const { return pid_ != 0; }

private:
    pid_t pid_ = 0;
};

// What `program` writes on its standard output (it is given 30 s to end).
QString ProgramOutput(const QString& program, const QStringList& arguments);

} // namespace kv::launcher::testing
