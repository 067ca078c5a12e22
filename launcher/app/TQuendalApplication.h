#pragma once
// The launcher's application object. No exception leaves an event handler: notify() hands each
// one to the exception event (the client exception handler, on the platform that has one) or, with
// no event set, logs it and shows its message in a plain box; the windows' actions hand theirs here
// too (WindowErrors.h). It also holds the help handler that context help goes to (the main window's
// compiled help while it lives): the help button of an error box asks it for the help of the box's
// window, and when it shows nothing the user is told why.

#include <QApplication>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace kv::launcher {

class TQuendalApplication : public QApplication {
public:
    using ExceptionEvent = std::function<void(QObject* receiver, std::exception_ptr error)>;
    using HelpHandler = std::function<bool(const std::string& file, std::int32_t context)>;

    TQuendalApplication(int& argc, char** argv);
    ~TQuendalApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
    // What notify() does with a failure: the exception event when there is one, else the plain box.
    // The kit's controls that catch their own failures hand them here too.
    void HandleException(QObject* receiver, std::exception_ptr error) noexcept;

    void SetExceptionEvent(ExceptionEvent event) { exceptionEvent_ = std::move(event); }
    bool HasExceptionEvent() const { return static_cast<bool>(exceptionEvent_); }
    void SetHelpHandler(HelpHandler handler) { helpHandler_ = std::move(handler); }
    bool HasHelpHandler() const { return static_cast<bool>(helpHandler_); }
    // Context help of `file`; false when no handler is set or it showed nothing.
    bool HelpContext(const std::string& file, std::int32_t context);
    // A help request of a window (an error box's "Ayuda"): the help file and context that window
    // shows now through HelpContext; when that shows nothing, a box says why (no viewer set up, no
    // help for it, or its file missing).
    void HelpRequested(QWidget* window);

    // A failure outside the exception event: logged, its message (or, when it has none, a text naming
    // its kind) in a plain box (never raises).
    static void ShowException(std::exception_ptr error);

private:
    ExceptionEvent exceptionEvent_;
    HelpHandler helpHandler_;
};

} // namespace kv::launcher
