#pragma once
// Where the log-on session meets the desktop: starting programs through the shell, creating
// late-bound automation objects by ProgID, the operating system's message box, the interactive-user
// test and registered window messages. The launcher's own edges are the defaults; tests install
// recording ones with ScopedDesktop.
//
// There are no windows here: the system's message box writes its caption and text to the standard
// error stream and answers the box's default button, and window messages are numbers only.

#include "runtime/com/ComClassRegistry.h"
#include "runtime/os/ShellExecute.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kv::launcher {

struct Desktop {
    // As kv::os::ShellExecute: above 32 for success, else the shell's failure code. The extras
    // carry the program's own environment variables and the watch of its first seconds.
    std::function<std::intptr_t(std::intptr_t owner, std::string_view verb, std::string_view file,
                                std::string_view parameters, std::string_view folder, int showMode,
                                const os::StartExtras& extras)>
        shellExecute;
    // A new object of the class named by the ProgID; raises (EOleSysError) when it cannot be made.
    std::function<std::shared_ptr<IDispatchObj>(std::string_view progId)> createObject;
    // The pressed button.
    std::function<std::int32_t(std::int32_t owner, const std::string& text, const std::string& caption,
                               std::int32_t flags)>
        systemMessageBox;
    std::function<bool()> isInteractiveUser;
};

// The launcher's edges: kv::os::ShellExecute, the classes of automationClasses(), the box on the
// standard error stream, TKvApplication::IsInteractiveUser.
Desktop systemDesktop();
// The edges in use (systemDesktop() unless a test replaced them).
const Desktop& desktop();

// The automation classes the launcher can create in its own process, by ProgID. Empty until the
// program adds some (an outside object it finds registered, for example); an unknown ProgID makes
// creation fail, and the callers take their fallback paths.
ComClassRegistry& automationClasses();

// The button a box with these flags answers by default: its default button (flag bits 0x300)
// among the buttons its kind (bits 0xF) shows.
std::int32_t DefaultButton(std::int32_t flags);

// The number of a window message registered under `name` (ignoring case): the same name always
// gives the same number in this process, from 0xC000 upwards.
std::uint32_t RegisterWindowMessage(std::string_view name);

class ScopedDesktop {
public:
    explicit ScopedDesktop(Desktop replacement);
    ~ScopedDesktop();
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;

private:
    Desktop previous_;
};

} // namespace kv::launcher
