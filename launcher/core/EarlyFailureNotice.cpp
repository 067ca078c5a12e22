#include "launcher/core/EarlyFailureNotice.h"

#include "platform/log/TLogFile.h"

#include <mutex>

namespace kv::launcher {

namespace {

// Never destroyed: a program may end while the process itself is ending.
std::mutex& noticeMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

EarlyFailureShow& notice()
{
    static auto* show = new EarlyFailureShow;
    return *show;
}

} // namespace

std::optional<std::string> EarlyFailureText(const os::EarlyEnd& end)
{
    if (!end.Failed())
        return std::nullopt;
    const std::string how = end.signal != 0 ? "por la señal " + std::to_string(end.signal)
                                            : "con el código de salida " + std::to_string(end.exitCode);
    return "El programa \"" + end.program + "\" terminó al iniciarse " + how + ".";
}

void SetEarlyFailureNotice(EarlyFailureShow show)
{
    std::lock_guard lock(noticeMutex());
    notice() = std::move(show);
}

void ReportEarlyEnd(const os::EarlyEnd& end) noexcept
{
    try {
        const auto text = EarlyFailureText(end);
        if (!text)
            return;
        LogFile().WriteLog(ltFail, *text);
        std::lock_guard lock(noticeMutex());
        if (notice())
            notice()(*text);
    } catch (...) {
        // The program's end is not worth more than its notice: nothing leaves the waiting thread.
    }
}

} // namespace kv::launcher
