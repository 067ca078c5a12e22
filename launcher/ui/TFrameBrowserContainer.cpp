#include "launcher/ui/TFrameBrowserContainer.h"

#include "launcher/ui/TFrameBrowser.h"
#include "launcher/ui/TFrameBrowserSettings.h"
#include "launcher/ui/TFrameBrowserTabBar.h"

#include "platform/log/TLogFile.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::launcher {

namespace {
// The tab widget takes our bar only through its protected setter.
class BrowserTabs : public QTabWidget {
public:
    BrowserTabs(TFrameBrowserTabBar* bar, QWidget* parent)
        : QTabWidget(parent)
    {
        setTabBar(bar);
    }
};
} // namespace

TFrameBrowserContainer::TFrameBrowserContainer(BrowserContainerOptions options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    if (options_.startPage.isEmpty())
        options_.startPage = StartPageAddress();
    TabBar = new TFrameBrowserTabBar;
    TabBar->setObjectName(QStringLiteral("tabsBrowsers"));
    pcBrowsers = new BrowserTabs(TabBar, this);
    pcBrowsers->setObjectName(QStringLiteral("pcBrowsers"));
    pcBrowsers->setDocumentMode(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcBrowsers);
    lblNoBrowser = new QLabel(this);
    lblNoBrowser->setObjectName(QStringLiteral("lblNoBrowser"));
    lblNoBrowser->setAlignment(Qt::AlignCenter);
    lblNoBrowser->setWordWrap(true);
    lblNoBrowser->setMargin(12);
    lblNoBrowser->hide();
    layout->addWidget(lblNoBrowser);
    CreateActions();
    TabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TabBar, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        UpdateActions();
        pmTabsheets->popup(TabBar->mapToGlobal(pos));
    });
    connect(pcBrowsers, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });
    connect(TabBar, &QTabBar::tabMoved, this, [this] { UpdateActions(); });
    LoadPages();
}

void TFrameBrowserContainer::CreateActions()
{
    pmTabsheets = new QMenu(this);
    pmTabsheets->setObjectName(QStringLiteral("pmTabsheets"));
    auto add = [this](const char* name, const QString& text, auto slot) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setProperty("category", QStringLiteral("Page"));
        connect(action, &QAction::triggered, this, slot);
        pmTabsheets->addAction(action);
        return action;
    };
    actNuevaPagina = add("actNuevaPagina", QStringLiteral("&Nueva página"), [this] { AddPage({}); });
    actCerrarPagina = add("actCerrarPagina", QStringLiteral("&Cerrar página"), [this] { ClosePage(); });
    pmTabsheets->addSeparator();
    actMoverIzquierda = add("actMoverIzquierda", QStringLiteral("Mover hacia la &izquierda"), [this] { MovePage(-1); });
    actMoverDerecha = add("actMoverDerecha", QStringLiteral("Mover hacia la &derecha"), [this] { MovePage(1); });
}

void TFrameBrowserContainer::UpdateActions()
{
    const int active = pcBrowsers->currentIndex();
    actCerrarPagina->setEnabled(PageCount() >= 2);
    actMoverIzquierda->setEnabled(active > 0);
    actMoverDerecha->setEnabled(active >= 0 && active < PageCount() - 1);
}

void TFrameBrowserContainer::RemoveAllPages()
{
    while (pcBrowsers->count() > 0) {
        QWidget* page = pcBrowsers->widget(0);
        pcBrowsers->removeTab(0);
        delete page;
    }
}

void TFrameBrowserContainer::LoadPages()
{
    RemoveAllPages();
    const BrowserPages pages = ReadBrowserPages(options_.settingsFile);
    // Marked but never saved: another window of the user opened the panel first and has not closed
    // yet (a new window on a first run), which this one follows, opening the start page as it did.
    if (pages.initialized && pages.saved) {
        for (const auto& url : pages.urls)
            AddPage(QString::fromStdString(url));
        if (pages.activeTab >= 0 && pages.activeTab < PageCount())
            pcBrowsers->setCurrentIndex(pages.activeTab);
        if (PageCount() == 0)
            AddPage({});
    } else {
        AddPage(options_.startPage.toString());
        try {
            if (!pages.initialized) MarkBrowserPagesInitialized(options_.settingsFile);
        } catch (...) {
            // An unwritable settings file gives the start page again next time.
        }
    }
    UpdateActions();
}

void TFrameBrowserContainer::SavePages()
{
    std::vector<std::string> urls;
    for (int i = 0; i < PageCount(); ++i)
        urls.push_back(Page(i) ? Page(i)->GetURL().toStdString() : std::string());
    WriteBrowserPages(options_.settingsFile, urls, pcBrowsers->currentIndex());
}

// A failure to make the web view leaves the panel with its reason and the rest of the window as it
// was: a browser that cannot start must never take the launcher with it.
TFrameBrowser* TFrameBrowserContainer::MakePage()
{
    try {
        return new TFrameBrowser(options_.makeView);
    } catch (const std::exception& error) {
        ShowNoBrowser(QString::fromStdString(error.what()));
    } catch (...) {
        ShowNoBrowser(QStringLiteral("Error desconocido."));
    }
    return nullptr;
}

void TFrameBrowserContainer::ShowNoBrowser(const QString& reason)
{
    LogFile().WriteLog(ltError, "No se pudo abrir el navegador: " + reason.toStdString());
    lblNoBrowser->setText(QStringLiteral("No se pudo abrir el navegador.\n\n") + reason);
    lblNoBrowser->setVisible(PageCount() == 0);
    pcBrowsers->setVisible(PageCount() > 0);
}

TFrameBrowser* TFrameBrowserContainer::AddPage(const QString& address)
{
    TFrameBrowser* frame = spare_ ? spare_ : MakePage();
    spare_ = nullptr;
    if (!frame)
        return nullptr;
    lblNoBrowser->hide();
    pcBrowsers->show();
    const int index = pcBrowsers->addTab(frame, QString());
    connect(frame, &TFrameBrowser::TitleChanged, this, [this, frame](const QString& title) {
        if (const int at = pcBrowsers->indexOf(frame); at >= 0)
            pcBrowsers->setTabText(at, title);
    });
    frame->SetURL(address);
    pcBrowsers->setCurrentIndex(index);
    UpdateActions();
    if (options_.spareViewDelay)
        QTimer::singleShot(*options_.spareViewDelay, this, [this] { PrepareSparePage(); });
    return frame;
}

// The next page, made where the pages live so that taking it moves nothing: shown under the active
// page (the engine keeps painting a view it thinks visible) with a blank page loaded.
void TFrameBrowserContainer::PrepareSparePage()
{
    auto* pages = pcBrowsers->findChild<QStackedWidget*>();
    if (spare_ || !options_.makeView || !pages)
        return;
    try {
        spare_ = new TFrameBrowser(options_.makeView, pages);
    } catch (...) {
        return;   // the next page is made when it is asked for, and says why it can't be
    }
    spare_->setGeometry(pages->rect());
    spare_->lower();
    spare_->show();
    spare_->wbBrowser().navigate(QUrl(QStringLiteral("about:blank")));
}

bool TFrameBrowserContainer::AddNotifiedPage(const QString& address)
{
    const auto url = NotifiedAddressUrl(address);
    if (!url)
        return false;
    AddPage(url->toString());
    return true;
}

void TFrameBrowserContainer::ClosePage()
{
    if (PageCount() < 2)
        return;
    const int active = pcBrowsers->currentIndex();
    QWidget* page = pcBrowsers->widget(active);
    pcBrowsers->removeTab(active);
    delete page;
    UpdateActions();
}

void TFrameBrowserContainer::MovePage(int step)
{
    const int active = pcBrowsers->currentIndex();
    const int to = active + step;
    if (active < 0 || to < 0 || to >= PageCount())
        return;
    TabBar->moveTab(active, to);
    UpdateActions();
}

int TFrameBrowserContainer::PageCount() const
{
    return pcBrowsers->count();
}

TFrameBrowser* TFrameBrowserContainer::Page(int index) const
{
    return qobject_cast<TFrameBrowser*>(pcBrowsers->widget(index));
}

TFrameBrowser* TFrameBrowserContainer::ActivePage() const
{
    return Page(pcBrowsers->currentIndex());
}

} // namespace kv::launcher
