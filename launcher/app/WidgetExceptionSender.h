#pragma once
// The object an exception came from, as the client exception handler asks about it: the widget
// that received the event (a top-level one is a form), or nothing for other objects.

#include "platform/except/THandlerClientException.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kv::launcher {

class WidgetExceptionSender final : public TExceptionSender {
public:
    explicit WidgetExceptionSender(QObject* receiver) : widget_(qobject_cast<QWidget*>(receiver)) {}

    bool IsForm() const override { return widget_ && widget_->isWindow(); }
    bool IsWindowControl() const override { return widget_ != nullptr; }
    std::string Caption() const override { return widget_ ? widget_->windowTitle().toStdString() : std::string(); }
    // The native window it is drawn in; none is made for it here.
    WindowHandle Handle() const override { return widget_ ? static_cast<WindowHandle>(widget_->effectiveWinId()) : 0; }

private:
    QPointer<QWidget> widget_;
};

} // namespace kv::launcher
