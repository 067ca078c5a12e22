#pragma once
// The launcher's application-wide exception handler: converts a failure that reached the event
// loop into an error result (through HandleServerException, logging to the process's log) and
// shows it. Showing goes through callbacks the launcher sets: OnShowResult (its main window's
// result display) and, for plain message boxes, OnMessageBox and OnBringToFront; tests answer them.

#include "platform/result/TVarResult.h"
#include "runtime/core/Exceptions.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace kv {

using WindowHandle = std::uintptr_t;   // 0: no window

// Message box styles the handler uses.
inline constexpr int MB_TASKMODAL = 0x2000;
inline constexpr int MB_SYSTEMMODAL = 0x1000;
inline constexpr int MB_HELP = 0x4000;

// What the handler asks of the object the failure came from. A form is a window control too.
class TExceptionSender {
public:
    virtual ~TExceptionSender() = default;
    virtual bool IsForm() const { return false; }
    virtual bool IsWindowControl() const { return false; }
    virtual std::string Caption() const { return {}; }
    virtual WindowHandle Handle() const { return 0; }
    virtual void SetHelpContext(std::int32_t) {}
    virtual void SetHelpFile(const std::string&) {}
};

class THandlerClientException {
public:
    using ShowResultHandler = std::function<void(THandlerClientException& sender, const TVarResult& result)>;
    // Shows a message box and answers the button pressed.
    using MessageBoxHandler =
        std::function<int(WindowHandle window, const std::string& text, const std::string& caption, int style)>;
    // Brings the window to the top of the z-order (no move, no size), activates, focuses it and
    // brings it to the foreground.
    using BringToFrontHandler = std::function<void(WindowHandle window)>;

    std::string Key;   // the installation the launcher runs
    std::string User;
    std::string Company;
    bool RecordEventT = false;
    bool RecordEventL = false;
    bool RecordEventS = false;
    ShowResultHandler OnShowResult;
    MessageBoxHandler OnMessageBox;       // unset: the text goes to standard error
    BringToFrontHandler OnBringToFront;

    // Never raises. EAbort and EExternalException (and their descendants) are ignored.
    void HandleException(TExceptionSender* Sender, const Exception& E);
    void HandleException(TExceptionSender* Sender, std::exception_ptr E);
    void ShowResult(WindowHandle Window, const TVarResult& Result);

private:
    void MessageBox(WindowHandle window, const std::string& text, const std::string& caption, int style);
};

} // namespace kv
