// The browser panel's pages: the first use, saving and loading them, the page actions, the tab drag
// and addresses handed over by other programs.

#include "FakeBrowserView.h"

#include "launcher/ui/TFrameBrowser.h"
#include "launcher/ui/TFrameBrowserContainer.h"
#include "launcher/ui/TFrameBrowserTabBar.h"
#include "runtime/ini/IniFile.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <QAction>
#include <QLabel>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <QApplication>

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

using testing::FakeBrowserView;

class BrowserContainer : public ::testing::Test {
protected:
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    std::filesystem::path file = root / "menu_ana.ini";
    std::vector<FakeBrowserView*> views;

    std::unique_ptr<TFrameBrowserContainer> Make()
    {
        auto panel = std::make_unique<TFrameBrowserContainer>(
            BrowserContainerOptions{file, testing::FakeViews(views), {}, {}});
        panel->resize(640, 400);
        panel->show();
        return panel;
    }
    void Settings(const std::string& section)
    {
        IniFile(file).save(IniDocument::parse("[BrowsersConfig]\r\n" + section));
    }
    std::string Key(const char* key) const { return IniFile(file).readString("BrowsersConfig", key, "<none>"); }
    static std::vector<std::string> Urls(const TFrameBrowserContainer& panel)
    {
        std::vector<std::string> urls;
        for (int i = 0; i < panel.PageCount(); ++i)
            urls.push_back(panel.Page(i)->GetURL().toStdString());
        return urls;
    }
};

// First use opens the start page and writes only Initialized; closing then writes the rest. The
// start page goes by its own address: the folder the program lies in shows nowhere.
TEST_F(BrowserContainer, FirstUseOpensTheStartPageAndWritesOnlyInitialized)
{
    const auto panel = Make();
    ASSERT_EQ(panel->PageCount(), 1);
    EXPECT_EQ(views.back()->opened, std::vector<QUrl>{QUrl("kovex:inicio")});
    EXPECT_EQ(panel->Page(0)->GetURL(), "kovex:inicio");
    EXPECT_EQ(IniFile(file).keys("BrowsersConfig"), std::vector<std::string>{"Initialized"});
    EXPECT_EQ(Key("Initialized"), "1");
    panel->SavePages();
    EXPECT_EQ(Key("Count"), "1");
    EXPECT_EQ(Key("URL_0"), "kovex:inicio");
    EXPECT_EQ(Key("ActiveTab"), "0");

    // Saved and read back, it is the start page again.
    panel->LoadPages();
    EXPECT_EQ(views.back()->opened, std::vector<QUrl>{QUrl("kovex:inicio")});
}

// A web view that cannot be made (the engine refuses to start) leaves the panel saying why, instead
// of ending the program; a page that can be made later takes the panel back.
TEST_F(BrowserContainer, AViewThatCannotBeMadeLeavesThePanelWithItsReason)
{
    bool refuse = true;
    auto views = testing::FakeViews(this->views);
    BrowserViewFactory failing = [&](QWidget* parent) -> std::unique_ptr<IBrowserView> {
        if (refuse)
            throw std::runtime_error("El motor web no pudo iniciarse.");
        return views(parent);
    };
    Settings("Initialized=1\r\nCount=2\r\nURL_0=http://a.example/\r\nURL_1=http://b.example/\r\n");
    TFrameBrowserContainer panel({file, failing, {}, std::chrono::milliseconds(0)});
    panel.resize(640, 400);
    panel.show();
    EXPECT_EQ(panel.PageCount(), 0);
    EXPECT_TRUE(panel.lblNoBrowser->isVisible());
    EXPECT_FALSE(panel.pcBrowsers->isVisible());
    EXPECT_EQ(panel.lblNoBrowser->text(), "No se pudo abrir el navegador.\n\nEl motor web no pudo iniciarse.");
    EXPECT_EQ(panel.AddPage("http://c.example/"), nullptr);

    refuse = false;
    ASSERT_NE(panel.AddPage("http://c.example/"), nullptr);
    EXPECT_FALSE(panel.lblNoBrowser->isVisible());
    EXPECT_TRUE(panel.pcBrowsers->isVisible());
    EXPECT_EQ(Urls(panel), std::vector<std::string>{"http://c.example/"});

    // The page made ahead failing costs nothing: the next page says so when it is asked for.
    refuse = true;
    QApplication::processEvents();
    EXPECT_TRUE(panel.pcBrowsers->isVisible());
    EXPECT_EQ(panel.AddPage({}), nullptr);
    EXPECT_EQ(panel.PageCount(), 1);
    EXPECT_FALSE(panel.lblNoBrowser->isVisible()) << "the page that stands stays shown";
}

TEST_F(BrowserContainer, SavedPagesComeBackWithTheirActiveTab)
{
    struct Case { std::string section; std::vector<std::string> urls; int active; };
    const std::vector<Case> cases{
        {"Initialized=1\r\nCount=3\r\nURL_0=http://a.example/\r\nURL_1=http://b.example/\r\nURL_2=http://c.example/\r\nActiveTab=1\r\n",
         {"http://a.example/", "http://b.example/", "http://c.example/"}, 1},
        // At or above the page count: the last page added stays active.
        {"Initialized=1\r\nCount=2\r\nURL_0=http://a.example/\r\nURL_1=http://b.example/\r\nActiveTab=2\r\n",
         {"http://a.example/", "http://b.example/"}, 1},
        {"Initialized=1\r\nCount=0\r\nURL_0=http://a.example/\r\n", {""}, 0},
        {"Initialized=1\r\nCount=2\r\nURL_1=http://b.example/\r\n", {"", "http://b.example/"}, 0},
        // Marked by another window of the user that has saved no list yet: the start page, as there.
        {"Initialized=1\r\n", {"kovex:inicio"}, 0},
    };
    for (const auto& c : cases) {
        Settings(c.section);
        views.clear();
        const auto panel = Make();
        EXPECT_EQ(Urls(*panel), c.urls) << c.section;
        EXPECT_EQ(panel->pcBrowsers->currentIndex(), c.active) << c.section;
        for (std::size_t i = 0; i < c.urls.size(); ++i)
            EXPECT_EQ(views[i]->opened.size(), c.urls[i].empty() ? 0u : 1u);
    }
}

TEST_F(BrowserContainer, SaveThenLoadKeepsPagesOrderAndActiveTab)
{
    Settings("Initialized=1\r\nCount=1\r\nURL_0=http://a.example/\r\n");
    const auto panel = Make();
    panel->AddPage("http://b.example/");
    panel->AddPage("http://c.example/");
    panel->pcBrowsers->setCurrentIndex(2);
    panel->MovePage(-1);   // c before b, still active
    panel->SavePages();
    panel->LoadPages();
    EXPECT_EQ(Urls(*panel), (std::vector<std::string>{"http://a.example/", "http://c.example/", "http://b.example/"}));
    EXPECT_EQ(panel->pcBrowsers->currentIndex(), 1);
}

TEST_F(BrowserContainer, PageActionsFollowThePagesAndTheLastPageStays)
{
    Settings("Initialized=1\r\nCount=1\r\nURL_0=http://a.example/\r\n");
    const auto panel = Make();
    const QStringList texts = [&] {
        QStringList t;
        for (QAction* a : panel->pmTabsheets->actions()) t << a->text();
        return t;
    }();
    EXPECT_EQ(texts, (QStringList{"&Nueva página", "&Cerrar página", "", "Mover hacia la &izquierda",
                                  "Mover hacia la &derecha"}));
    EXPECT_FALSE(panel->actCerrarPagina->isEnabled());
    EXPECT_FALSE(panel->actMoverIzquierda->isEnabled());
    EXPECT_FALSE(panel->actMoverDerecha->isEnabled());
    panel->actCerrarPagina->trigger();
    EXPECT_EQ(panel->PageCount(), 1);

    panel->actNuevaPagina->trigger();
    EXPECT_EQ(panel->PageCount(), 2);
    EXPECT_EQ(panel->pcBrowsers->currentIndex(), 1);
    EXPECT_EQ(panel->ActivePage()->GetURL(), "");
    EXPECT_TRUE(panel->actCerrarPagina->isEnabled());
    EXPECT_TRUE(panel->actMoverIzquierda->isEnabled());
    EXPECT_FALSE(panel->actMoverDerecha->isEnabled());
    panel->actMoverIzquierda->trigger();
    EXPECT_EQ(Urls(*panel), (std::vector<std::string>{"", "http://a.example/"}));
    EXPECT_EQ(panel->pcBrowsers->currentIndex(), 0);
    EXPECT_TRUE(panel->actMoverDerecha->isEnabled());
    panel->actCerrarPagina->trigger();
    EXPECT_EQ(Urls(*panel), std::vector<std::string>{"http://a.example/"});
}

// A tab dragged onto another takes its place; the marker stands inside the target's edge on the
// side it lands; a drop onto itself, from elsewhere, or with the right button is refused.
TEST_F(BrowserContainer, TabDragMovesAPageAndMarksWhereItLands)
{
    Settings("Initialized=1\r\nCount=3\r\nURL_0=http://a.example/0\r\nURL_1=http://a.example/1\r\nURL_2=http://a.example/2\r\n");
    const auto panel = Make();
    TFrameBrowserTabBar& bar = *panel->TabBar;
    const QPoint tab0 = bar.tabRect(0).center(), tab2 = bar.tabRect(2).center();

    EXPECT_FALSE(bar.BeginDrag(tab0, Qt::LeftButton | Qt::RightButton));
    EXPECT_FALSE(bar.BeginDrag(QPoint(bar.width() - 2, 2), Qt::LeftButton));   // no tab there
    ASSERT_TRUE(bar.BeginDrag(tab0, Qt::LeftButton));
    EXPECT_FALSE(bar.DragOver(&bar, tab0));
    QObject stranger;
    EXPECT_FALSE(bar.DragOver(&stranger, tab2));
    EXPECT_EQ(bar.MarkerTab(), -1);
    ASSERT_TRUE(bar.DragOver(&bar, tab2));
    EXPECT_EQ(bar.MarkerTab(), 2);
    EXPECT_EQ(bar.MarkerX(), bar.tabRect(2).x() + bar.tabRect(2).width() - 3);
    EXPECT_TRUE(bar.DropAt(tab2));
    EXPECT_EQ(bar.MarkerTab(), -1);
    EXPECT_EQ(Urls(*panel), (std::vector<std::string>{"http://a.example/1", "http://a.example/2", "http://a.example/0"}));

    ASSERT_TRUE(bar.BeginDrag(bar.tabRect(2).center(), Qt::LeftButton));
    ASSERT_TRUE(bar.DragOver(&bar, bar.tabRect(1).center()));
    EXPECT_EQ(bar.MarkerX(), bar.tabRect(1).x() + 3);
    bar.EndDrag();   // cancelled
    EXPECT_EQ(bar.MarkerTab(), -1);
    EXPECT_EQ(Urls(*panel).back(), "http://a.example/0");
    if (const char* shots = std::getenv("KV_SHOT_DIR")) {
        bar.BeginDrag(bar.tabRect(0).center(), Qt::LeftButton);
        bar.DragOver(&bar, bar.tabRect(2).center());
        panel->grab().save(QString::fromUtf8(shots) + QStringLiteral("/browser-tab-drag.png"));
        bar.EndDrag();
    }
}

TEST_F(BrowserContainer, NotifiedAddressesOpenOnlyForWebAndFileSchemes)
{
    Settings("Initialized=1\r\nCount=1\r\nURL_0=http://a.example/\r\n");
    const auto panel = Make();
    EXPECT_FALSE(panel->AddNotifiedPage("javascript:alert(document.cookie)"));
    EXPECT_FALSE(panel->AddNotifiedPage("ftp://x.example/a"));
    EXPECT_EQ(panel->PageCount(), 1);
    EXPECT_TRUE(panel->AddNotifiedPage("/srv/documentos/Factura 0041.pdf"));
    EXPECT_EQ(panel->PageCount(), 2);
    EXPECT_EQ(panel->pcBrowsers->currentIndex(), 1);
    EXPECT_EQ(views.back()->opened, std::vector<QUrl>{QUrl::fromLocalFile("/srv/documentos/Factura 0041.pdf")});
}

// With a spare page the next page is the one prepared on a blank page, and another is prepared.
TEST_F(BrowserContainer, ANewPageTakesThePagePreparedAhead)
{
    Settings("Initialized=1\r\nCount=1\r\nURL_0=http://a.example/\r\n");
    auto panel = std::make_unique<TFrameBrowserContainer>(
        BrowserContainerOptions{file, testing::FakeViews(views), {}, std::chrono::milliseconds(0)});
    panel->show();
    QApplication::processEvents();
    ASSERT_EQ(views.size(), 2u);
    FakeBrowserView* spare = views[1];
    EXPECT_EQ(spare->opened, std::vector<QUrl>{QUrl("about:blank")});
    EXPECT_EQ(panel->PageCount(), 1);

    ASSERT_TRUE(panel->AddNotifiedPage("https://b.example/informe"));
    EXPECT_EQ(views.size(), 2u) << "a view was made while one was ready";
    EXPECT_EQ(&panel->Page(1)->wbBrowser(), static_cast<IBrowserView*>(spare));
    EXPECT_TRUE(spare->isVisible());
    EXPECT_EQ(spare->opened.back(), QUrl("https://b.example/informe"));
    EXPECT_EQ(Urls(*panel), (std::vector<std::string>{"http://a.example/", "https://b.example/informe"}));
    QApplication::processEvents();
    EXPECT_EQ(views.size(), 3u) << "no page prepared for the one after";
}

} // namespace
} // namespace kv::launcher
