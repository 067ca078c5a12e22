#include "runtime/os/Os.h"

#include "runtime/text/Text.h"

#include <mutex>
#include <syslog.h>

namespace kv::os {

namespace {

int priorityOf(EventType type)
{
    switch (type) {
    case EventType::Error: return LOG_ERR;
    case EventType::Warning: return LOG_WARNING;
    case EventType::Information: return LOG_INFO;
    }
    return LOG_INFO;
}

// openlog keeps a pointer to the ident and is process-wide: one event at a time.
std::mutex syslogLock;

} // namespace

bool reportEvent(std::string_view source, EventType type, std::string_view message)
{
    const std::string ident = text::singleLine(source);
    const std::string line = text::singleLine(message);
    std::lock_guard<std::mutex> lock(syslogLock);
    openlog(ident.c_str(), LOG_PID, LOG_USER);
    syslog(priorityOf(type), "%s", line.c_str());
    closelog();
    return true;
}

} // namespace kv::os
