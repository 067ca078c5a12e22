#include "launcher/app/TQuendalApplication.h"

#include "launcher/ui/MessageBoxService.h"

namespace kv::launcher {
namespace {

constexpr std::int32_t MB_ICONERROR = 0x10;

std::string MessageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Error desconocido.";
    }
}

} // namespace

TQuendalApplication::TQuendalApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQuendalApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(receiver, std::current_exception());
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

void TQuendalApplication::ShowException(std::exception_ptr error)
{
    try {
        MessageBoxService::Show(nullptr, MessageOf(error), applicationDisplayName().toStdString(), MB_ICONERROR);
    } catch (...) {
        // Nowhere left to show it.
    }
}

} // namespace kv::launcher
