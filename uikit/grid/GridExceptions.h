#pragma once
// Where a failure inside one of the grid's Qt handlers goes: no exception leaves a handler. The
// program installs one process-wide handler (the launcher hands it to its client exception
// handler); without one the message goes to Qt's warning channel.

#include <exception>
#include <functional>

class QObject;

namespace kv::uikit {

using GridExceptionHandler = std::function<void(QObject* sender, std::exception_ptr error)>;

// Installs the handler; answers the previous one (tests put it back).
GridExceptionHandler SetGridExceptionHandler(GridExceptionHandler handler);
// Hands the error to the handler; never raises.
void HandleGridException(QObject* sender, std::exception_ptr error) noexcept;

// Runs `action`; whatever it raises goes to HandleGridException. Answers false when it raised.
template <class Action>
bool guardedGridCall(QObject* sender, Action&& action) noexcept
{
    try {
        action();
        return true;
    } catch (...) {
        HandleGridException(sender, std::current_exception());
        return false;
    }
}

} // namespace kv::uikit
