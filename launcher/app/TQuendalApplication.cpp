/*
 * QApplication that sends failures from event delivery and window code to one place: notify and
 * the window error handler both end in HandleException, which uses the installed exception event
 * or else shows a logged error box. Help asked for from a message box goes to HelpRequested, which
 * tries the installed help handler and otherwise says why nothing showed. The constructor installs
 * both process-wide handlers, and the destructor removes them.
 */
#include "launcher/app/TQuendalApplication.h"

#include "launcher/ui/HtmlHelpBinding.h"
#include "launcher/ui/MessageBoxService.h"
#include "launcher/ui/WindowErrors.h"
#include "runtime/delphi/Delphi.h"

namespace kv::launcher {
namespace {

constexpr std::int32_t MB_ICONERROR = 0x10;
constexpr std::int32_t MB_ICONEXCLAMATION = 0x30;
constexpr const char* NoHelpText = "No se encuentra disponible ayuda para este ítem.";
constexpr const char* MissingHelpFileText = "No se encontró el archivo de ayuda (%s)";

// Why a help request showed nothing, in the words the window's own help uses.
std::string NoHelpReason(const WindowHelp& help)
{
    // With no help viewer, the message of RequireHtmlHelpViewer's exception becomes the reason; if
    // it does not throw, the file-based text follows.
    if (!HtmlHelpAvailable()) {
        try {
            RequireHtmlHelpViewer();   // logs it
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    // An empty help file gives the fixed text; a file "menu.chm" gives "No se encontró el archivo
    // de ayuda (menu.chm)".
    return help.file.empty() ? NoHelpText : Format(MissingHelpFileText, {help.file});
}

} // namespace

TQuendalApplication::TQuendalApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    SetWindowErrorHandler([this](QObject* receiver, std::exception_ptr error) { HandleException(receiver, error); });
    MessageBoxService::SetHelpHandler([this](QWidget* owner) { HelpRequested(owner); });
}

TQuendalApplication::~TQuendalApplication()
{
    MessageBoxService::SetHelpHandler(nullptr);
    SetWindowErrorHandler(nullptr);
}

bool TQuendalApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(receiver, std::current_exception());
        // The event counts as not handled, and the exception never leaves the event loop.
        return false;
    }
}

void TQuendalApplication::HandleException(QObject* receiver, std::exception_ptr error) noexcept
{
    try {
        if (exceptionEvent_) exceptionEvent_(receiver, error);
        else ShowException(error);
    } catch (...) {
        // The handler itself failed: the event is dropped, the loop goes on.
    }
}

bool TQuendalApplication::HelpContext(const std::string& file, std::int32_t context)
{
    return helpHandler_ && helpHandler_(file, context);
}

void TQuendalApplication::HelpRequested(QWidget* window)
{
    try {
        // A box with no owner takes the help of the active window.
        const WindowHelp help = WindowHelpOf(window ? window : activeWindow());
        if (HelpContext(help.file, help.context))
            return;
        MessageBoxService::Show(window, NoHelpReason(help), applicationDisplayName().toStdString(),
                                MB_ICONEXCLAMATION);
    } catch (...) {
        // A help request never ends the box that asked.
    }
}

void TQuendalApplication::ShowException(std::exception_ptr error)
{
    try {
        LogWindowError(error, "TQuendalApplication.HandleException");
        MessageBoxService::Show(nullptr, ErrorBoxText(error), applicationDisplayName().toStdString(), MB_ICONERROR);
    } catch (...) {
        // Nowhere left to show it.
    }
}

} // namespace kv::launcher
