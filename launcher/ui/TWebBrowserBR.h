#pragma once
// The launcher's web view (library launcher_ui_web, over the toolkit's web engine): the page's own
// keys win over the window's shortcuts, except Backspace, Enter, Left and Right (TWebBrowserBRKeys.h).
// The engine's sandbox stays as the engine sets it.

#include "launcher/ui/TFrameBrowserView.h"
#include "launcher/ui/TWebBrowserBRKeys.h"

#include <QWebEngineView>

namespace kv::launcher {

// Call before the application object is made (the web engine shares its GL contexts).
void PrepareWebBrowserBR();

class TWebBrowserBR : public QWebEngineView, public IBrowserView {
    Q_OBJECT
public:
    explicit TWebBrowserBR(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void navigate(const QUrl& url) override;
    QUrl location() const override;
    QString documentTitle() const override;
    void setPageChanged(std::function<void()> changed) override;

protected:
    bool event(QEvent* event) override;

private:
    void Changed();

    BrowserKeyFilter keys_;
    std::function<void()> changed_;
    bool loaded_ = false;
};

// The factory the browser panel takes in the launcher.
BrowserViewFactory MakeWebBrowserBR();

} // namespace kv::launcher
