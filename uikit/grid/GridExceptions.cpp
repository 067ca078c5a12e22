// The grid's process-wide exception handler.

#include "uikit/grid/GridExceptions.h"

#include <QtGlobal>

#include <utility>

namespace kv::uikit {

namespace {

// Kept in a function-local static, so one handler is shared by every caller; an empty one means
// none is installed.
GridExceptionHandler& installed()
{
    static GridExceptionHandler handler;
    return handler;
}

} // namespace

GridExceptionHandler SetGridExceptionHandler(GridExceptionHandler handler)
{
    // Returns the previous handler, so a caller can restore it.
    return std::exchange(installed(), std::move(handler));
}

void HandleGridException(QObject* sender, std::exception_ptr error) noexcept
{
    // Without a handler the error is rethrown only to be logged; a handler's own exception is
    // logged too, so nothing escapes.
    try {
        if (installed()) {
            installed()(sender, error);
            return;
        }
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("data grid: %s", e.what());
    } catch (...) {
        qWarning("data grid: unknown failure");
    }
}

} // namespace kv::uikit
