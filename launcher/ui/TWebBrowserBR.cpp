#include "launcher/ui/TWebBrowserBR.h"

#include <QCoreApplication>

namespace kv::launcher {

void PrepareWebBrowserBR()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

TWebBrowserBR::TWebBrowserBR(QWidget* parent)
    : QWebEngineView(parent)
{
    installEventFilter(&keys_);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { loaded_ = true; Changed(); });
    connect(this, &QWebEngineView::titleChanged, this, [this] { Changed(); });
    connect(this, &QWebEngineView::urlChanged, this, [this] { Changed(); });
}

void TWebBrowserBR::navigate(const QUrl& url)
{
    load(url);
}

QUrl TWebBrowserBR::location() const
{
    return url();
}

// The engine answers the address for a document without a title; nothing loaded gives "".
QString TWebBrowserBR::documentTitle() const
{
    return loaded_ || !url().isEmpty() ? title() : QString();
}

void TWebBrowserBR::setPageChanged(std::function<void()> changed)
{
    changed_ = std::move(changed);
}

void TWebBrowserBR::Changed()
{
    if (changed_) changed_();
}

// The engine puts the page's focus into a child widget it makes when it needs it; the key rule goes
// wherever the focus goes.
bool TWebBrowserBR::event(QEvent* event)
{
    if (event->type() == QEvent::ChildPolished || event->type() == QEvent::ChildAdded)
        if (QWidget* proxy = focusProxy())
            proxy->installEventFilter(&keys_);
    return QWebEngineView::event(event);
}

BrowserViewFactory MakeWebBrowserBR()
{
    return [](QWidget* parent) -> std::unique_ptr<IBrowserView> { return std::make_unique<TWebBrowserBR>(parent); };
}

} // namespace kv::launcher
