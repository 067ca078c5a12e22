#include "launcher/ui/TWebBrowserBR.h"

#include "launcher/ui/TFrameBrowserSettings.h"
#include "platform/log/TLogFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <unistd.h>

namespace kv::launcher {

namespace {

// Chromium's code for a load that was given up (another navigation began): no failure to show.
constexpr int LoadAborted = -3;

std::filesystem::path& StartPageFile()
{
    static std::filesystem::path file;
    return file;
}

// Serves the start page's file; any other address of the scheme is not found.
class StartPageHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (job->requestUrl() != StartPageAddress()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* page = new QFile(QString::fromStdString(StartPageFile().string()), job);
        if (!page->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply("text/html", page);
    }
};

void InstallStartPageHandler(QWebEngineProfile* profile)
{
    const QByteArray scheme = StartPageAddress().scheme().toLatin1();
    if (!profile->urlSchemeHandler(scheme))
        profile->installUrlSchemeHandler(scheme, new StartPageHandler(profile));
}

// The engine refuses a sandbox to root and then ends the process: off for root only, and logged.
void SwitchSandboxOffForRoot()
{
    if (::geteuid() != 0)
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    LogFile().WriteLog(ltForced, SandboxOffLogText);
}

} // namespace

void PrepareWebBrowserBR(const std::filesystem::path& startPage)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    SwitchSandboxOffForRoot();
    StartPageFile() = startPage.empty() ? StartPagePath() : startPage;
    QWebEngineUrlScheme scheme(StartPageAddress().scheme().toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

TWebBrowserBR::TWebBrowserBR(QWidget* parent)
    : QWebEngineView(parent)
{
    InstallStartPageHandler(page()->profile());
    // The engine's own error pages are in English and would be saved as the page's address.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    installEventFilter(&keys_);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { loaded_ = true; Changed(); });
    connect(this, &QWebEngineView::titleChanged, this, [this] { Changed(); });
    connect(this, &QWebEngineView::urlChanged, this, [this] { Changed(); });
    connect(page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) { LoadingChanged(info); });
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                ShowNotice(location(), QStringLiteral("La página se cerró"),
                           QStringLiteral("El proceso que mostraba <b>%1</b> terminó inesperadamente.")
                               .arg(location().toString().toHtmlEscaped()),
                           QStringLiteral("Código de salida: %1").arg(exitCode));
            });
}

void TWebBrowserBR::navigate(const QUrl& url)
{
    failed_.clear();
    load(url);
}

QUrl TWebBrowserBR::location() const
{
    return failed_.isEmpty() ? url() : failed_;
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

// A page that could not be reached. A server's own answer (an HTTP status, a positive code) shows as
// the server sent it, and a load given up for another one is no failure.
void TWebBrowserBR::LoadingChanged(const QWebEngineLoadingInfo& info)
{
    const bool serverAnswered = info.errorDomain() == QWebEngineLoadingInfo::HttpErrorDomain && info.errorCode() > 0;
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || serverAnswered || info.errorCode() == LoadAborted)
        return;
    const QUrl address = info.url();
    ShowNotice(address, QStringLiteral("No se pudo abrir la página"),
               QStringLiteral("No se pudo acceder a la dirección <b>%1</b>.").arg(address.toString().toHtmlEscaped()),
               QStringLiteral("Detalle: %1 (%2)").arg(info.errorString().toHtmlEscaped()).arg(info.errorCode()));
}

void TWebBrowserBR::ShowNotice(const QUrl& address, const QString& title, const QString& text, const QString& detail)
{
    const QString html = QStringLiteral(
        "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>%1</title><style>"
        "body{font-family:\"DejaVu Sans\",Tahoma,sans-serif;margin:24px;color:#1b2a44;background:#f3f6fb;font-size:13px}"
        "h1{font-size:17px;color:#9c2a1a}p.detalle{color:#6b7890;font-size:11px}</style></head><body>"
        "<h1 id=\"aviso\">%1</h1><p>%2</p>"
        "<p>Verifique la dirección y la conexión de red, y pulse <b>Ir</b> para intentar de nuevo.</p>"
        "<p class=\"detalle\">%3</p></body></html>")
                             .arg(title.toHtmlEscaped(), text, detail);
    failed_ = address;
    setHtml(html, QUrl(QStringLiteral("about:blank")));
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
