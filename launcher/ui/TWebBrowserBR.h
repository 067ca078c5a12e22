#pragma once
// The launcher's web view (library launcher_ui_web, over the toolkit's web engine): the page's own
// keys win over the window's shortcuts, except Backspace, Enter, Left and Right (TWebBrowserBRKeys.h).
//
// The engine keeps its sandbox, except for root: the engine refuses to start one for root and ends
// the whole process, so PrepareWebBrowserBR switches it off for root only and says so in the log.
// An address that cannot be reached shows a notice in Spanish (the engine's own error pages are
// off) and keeps the address it tried as the view's location, so that is what the page saves.
// The start page is served under StartPageAddress(), so no installation path shows in the box.

#include "launcher/ui/TFrameBrowserView.h"
#include "launcher/ui/TWebBrowserBRKeys.h"

#include <QWebEngineView>

#include <filesystem>

class QWebEngineLoadingInfo;

namespace kv::launcher {

// Call before the application object is made (the web engine shares its GL contexts, reads its
// sandbox switch and learns the start page's scheme then). `startPage`: the file served as the start
// page; empty: StartPagePath().
void PrepareWebBrowserBR(const std::filesystem::path& startPage = {});

// The log line written when the sandbox is switched off for root.
inline constexpr const char* SandboxOffLogText =
    "Navegador: el programa corre como root; el aislamiento (sandbox) del motor web queda desactivado.";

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
    void LoadingChanged(const QWebEngineLoadingInfo& info);
    void ShowNotice(const QUrl& address, const QString& title, const QString& text, const QString& detail);

    BrowserKeyFilter keys_;
    std::function<void()> changed_;
    bool loaded_ = false;
    QUrl failed_;   // the address a notice stands for; empty while a page shows
};

// The factory the browser panel takes in the launcher.
BrowserViewFactory MakeWebBrowserBR();

} // namespace kv::launcher
