/*
 * Handles a failure that reached the launcher's event loop by turning it into an error result and
 * showing it. The exception_ptr overload converts the failure to a platform Exception and forwards
 * it to the Exception overload. That overload takes the caption and window handle from the sender
 * and runs HandleServerException with the machine id as terminal and the process log as
 * destination. It then copies the help fields onto the sender and hands the result to ShowResult.
 * ShowResult prefers OnShowResult and falls back to MessageBox. MessageBox raises the window and
 * then answers through OnMessageBox or standard error.
 */
#include "platform/except/THandlerClientException.h"

#include "platform/app/TKvSystemInfo.h"
#include "platform/except/HandleServerException.h"

#include <cstdio>

namespace kv {

void THandlerClientException::HandleException(TExceptionSender* Sender, std::exception_ptr E)
{
    const auto error = AsPlatformException(std::move(E));
    HandleException(Sender, *error);
}

void THandlerClientException::HandleException(TExceptionSender* Sender, const Exception& E)
{
    // Returns before anything is converted, logged or shown, so an abort leaves no trace anywhere.
    if (E.InheritsFrom("EAbort") || E.InheritsFrom("EExternalException"))
        return;
    // Declared outside the try so the fallback box in the catch can use a window already found; it
    // stays 0 when the failure comes first.
    WindowHandle window = 0;
    try {
        // A form's caption goes in as the Component argument and the method is left empty, as the
        // client test checks.
        const std::string caption = Sender && Sender->IsForm() ? Sender->Caption() : std::string();
        window = Sender && Sender->IsWindowControl() ? Sender->Handle() : 0;
        Variant vresult;
        HandleServerException(Key, User, Company, TKvSystemInfo::GetMachineId(), caption, "", E, true, RecordEventT,
                              RecordEventL, RecordEventS, vresult);
        const auto result = TVarResult::VResultToVarResult(vresult);
        // No usable result means nothing is shown.
        if (!result)
            return;
        // The help context goes only to window controls and the help file only to forms; when the
        // result has no help they become 0 and "".
        if (Sender && Sender->IsWindowControl())
            Sender->SetHelpContext(result->HelpContext);
        if (Sender && Sender->IsForm())
            Sender->SetHelpFile(result->HelpName);
        ShowResult(window, *result);
    } catch (...) {
        try {
            MessageBox(window, "Fallo en GenerarVResult", "UhandlerClientException", MB_TASKMODAL);
        } catch (...) {
            // Nothing is left to tell the user with.
        }
    }
}

void THandlerClientException::ShowResult(WindowHandle Window, const TVarResult& Result)
{
    if (OnShowResult) {
        // Returns only when the callback finishes; a throwing callback falls through to the
        // standard box.
        try {
            OnShowResult(*this, Result);
            return;
        } catch (...) {
            // The standard box shows it instead.
        }
    }
    // The parts are added. For example, buttons 0, error type 16 and help context 0 give 16 +
    // 0x1000, the style the client test expects.
    const int style =
        Result.Buttons + Result.ErrorType + (Result.HelpContext != 0 ? MB_HELP : 0) + MB_SYSTEMMODAL;
    MessageBox(Window, Result.Message, Result.Title, style);
}

void THandlerClientException::MessageBox(WindowHandle window, const std::string& text, const std::string& caption,
                                         int style)
{
    // The window is raised before every box, whichever way the box is then shown.
    if (OnBringToFront)
        OnBringToFront(window);
    if (OnMessageBox) {
        OnMessageBox(window, text, caption, style);
        return;
    }
    // With no OnMessageBox, the box becomes a "caption: text" line and no button is answered.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

} // namespace kv
