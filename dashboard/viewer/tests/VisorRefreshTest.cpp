// When the viewer fetches, what it shows after a fetch, and the pages of its failures.

#include "dashboard/viewer/tests/VisorFixture.h"

#include "dashboard/viewer/VisorPages.h"
#include "platform/db/RecordsetTransfer.h"
#include "uikit/Panel.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QEventLoop>
#include <QTextBrowser>
#include <QTimer>

#include <chrono>

namespace kv::dashboard::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::minutes;

// Checks when the viewer starts a fetch, what page it shows once a fetch ends, how templates,
// settings and the country shape that page, and which message pages failures give. Each test makes
// a viewer, which starts the first fetch, and then ends that fetch with finishFetch or failFetch.
// Refresh(false) then lets the viewer take up the result, and shows looks for a fragment of
// currentPage. A forced Refresh(true) starts a fetch only when none is running; otherwise the
// moving clock decides when an unforced refresh fetches. The later groups drive the same flow
// through a real Qt event loop, and with the dock panel freed.
bool shows(const TVisorIndicadores& viewer, const std::string& text)
{
    return viewer.currentPage().find(text) != std::string::npos;
}

TEST_F(VisorTest, CreationBuildsThePanelAndStartsTheFirstFetch)
{
    const auto viewer = makeViewer();
    // Creation alone builds the named browser, the 15-pixel status panel showing "....", and a
    // popup menu of two items; no Refresh is needed.
    EXPECT_EQ(viewer->browser()->objectName(), "BrowserParaIndicadores");
    EXPECT_EQ(viewer->statusPanel()->objectName(), "PanelparaMostrarCartelito");
    EXPECT_EQ(viewer->statusPanel()->Caption(), "....");
    EXPECT_EQ(viewer->statusPanel()->height(), 15);
    EXPECT_FALSE(viewer->statusPanel()->isHidden());
    ASSERT_EQ(viewer->popupMenu()->objectName(), "popupPanelIndicadores");
    const QList<QAction*> items = viewer->popupMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->objectName() + "=" + items[0]->text(), "mnuitmConfig=Configurar");
    EXPECT_EQ(items[1]->objectName() + "=" + items[1]->text(), "mnuitmRefresh=Actualizar");

    // Until a fetch ends, the page is the message page with the searching picture.
    EXPECT_EQ(viewer->currentPage(), messagePage("Obteniendo indicadores...", true));
    EXPECT_TRUE(shows(*viewer, "<title>Desconectado</title>") && shows(*viewer, "Buscando_Indicadores.gif"));
    EXPECT_EQ(fetch_->resumes, 1);
    // With the default settings the only resume is filtered to the viewer's own company.
    EXPECT_EQ(fetch_->companyFilters, std::vector<std::string>{"acme"});
    // The service gets the encrypted form of the stored password, never the plain one.
    EXPECT_FALSE(fetch_->password.empty());
    EXPECT_EQ(fetch_->password.find("clave"), std::string::npos);
}

TEST_F(VisorTest, ValuesShowOnTheBuiltInPageOnceTheFetchEnds)
{
    // The template file does not exist, so the viewer falls back to its built-in page, reported as
    // PlantillaPorDefecto.
    writeSettings("[CONFIGURACIONVISORMENU]\r\nARCHIVOPLANTILLA=" + (root_ / "no-existe.htm").string() + "\r\n");
    const auto viewer = makeViewer();
    viewer->Refresh(false);   // the fetch still runs: nothing to show, nothing touched
    EXPECT_TRUE(shows(*viewer, "Obteniendo indicadores..."));
    IndicatorRow row;
    // Angle brackets in the name check escaping: the HTML holds &lt;hoy&gt;, while the browser's
    // plain text shows the brackets.
    row.nombre = "Facturado <hoy>";
    finishFetch({row});
    viewer->Refresh(false);
    EXPECT_EQ(viewer->templatePath(), "PlantillaPorDefecto");
    EXPECT_TRUE(shows(*viewer, "<title>TABLERO DEL WEBMASTER</title>"));
    EXPECT_TRUE(shows(*viewer, "<b>Facturado &lt;hoy&gt;</b>"));
    EXPECT_TRUE(shows(*viewer, "<b>Diario</b>"));
    EXPECT_TRUE(shows(*viewer, "1234.50"));
    // The date shown is the fetch time, which finishFetch takes from the moved clock.
    EXPECT_TRUE(shows(*viewer, "09/12/2025 12:00:00"));
    EXPECT_TRUE(shows(*viewer, "href=\"EXECBR:kvtablero-config\""));
    // Once the values are on the page, the status panel is hidden.
    EXPECT_TRUE(viewer->statusPanel()->isHidden());
    EXPECT_TRUE(viewer->browser()->toPlainText().contains("Facturado <hoy>"));
}

TEST_F(VisorTest, ANewFetchStartsOnlyAfterTheIntervalOrWhenForced)
{
    // The refresh interval is ten minutes.
    writeSettings("[CONFIGURACIONVISORMENU]\r\nTIEMPOREFRESH=10\r\n");
    const auto viewer = makeViewer();
    finishFetch({IndicatorRow{}});
    viewer->Refresh(false);
    clock_.advance(minutes(10));
    viewer->Refresh(false);
    EXPECT_EQ(fetch_->resumes, 1);   // ten whole minutes are not more than ten
    // One more minute, eleven in all, passes the interval, so this unforced refresh starts the
    // second fetch and shows the status panel.
    clock_.advance(minutes(1));
    viewer->Refresh(false);
    EXPECT_EQ(fetch_->resumes, 2);
    EXPECT_FALSE(viewer->statusPanel()->isHidden());
    viewer->Refresh(true);   // during the fetch: neither a second fetch nor a touch of its data
    EXPECT_EQ(fetch_->resumes, 2);

    IndicatorRow changed;
    changed.nombre = "Cobrado";
    finishFetch({changed});
    viewer->Refresh(false);
    // The rows of the new fetch replace the ones shown before.
    EXPECT_TRUE(shows(*viewer, "Cobrado"));
    // With no time passed, an unforced refresh does not fetch; only the forced one after it starts
    // the third fetch.
    viewer->Refresh(false);
    EXPECT_EQ(fetch_->resumes, 2);
    viewer->Refresh(true);
    EXPECT_EQ(fetch_->resumes, 3);
}

TEST_F(VisorTest, TheTemplateFileIsReadOncePerPath)
{
    const fs::path first = root_ / "plantillas" / "Primera.htm";
    const fs::path second = root_ / "plantillas" / "Segunda.htm";
    // Only the item placeholder for the name; the default row's name renders as Facturado.
    const std::string blocks = "<--INICIO GRUPO--><--INICIO ITEM--><#NombreIndicador><--FIN ITEM--><--FIN GRUPO-->";
    writeFile(first, "uno:" + blocks);
    writeFile(second, "dos:" + blocks);
    writeSettings("[CONFIGURACIONVISORMENU]\r\nARCHIVOPLANTILLA=" + first.string() + "\r\n");
    const auto viewer = makeViewer();
    finishFetch({IndicatorRow{}});
    viewer->Refresh(false);
    EXPECT_EQ(viewer->currentPage(), "uno:Facturado");

    writeFile(first, "editada:" + blocks);   // the same path: the text read before stays
    // Forces a new fetch; the render after it still uses the text read earlier from the same path.
    viewer->Refresh(true);
    finishFetch({IndicatorRow{}});
    viewer->Refresh(false);
    EXPECT_EQ(viewer->currentPage(), "uno:Facturado");

    // The new path is picked up by the next render, and its file is read then.
    writeSettings("[CONFIGURACIONVISORMENU]\r\nARCHIVOPLANTILLA=" + second.string() + "\r\n");
    viewer->Refresh(true);
    finishFetch({IndicatorRow{}});
    viewer->Refresh(false);
    EXPECT_EQ(viewer->currentPage(), "dos:Facturado");
}

// A Chilean installation's page writes its figures the Chilean way; before the country is known,
// the workstation's way.
TEST_F(VisorTest, TheCountryGivesThePagesSeparators)
{
    const fs::path page = root_ / "plantillas" / "Cifras.htm";
    writeFile(page, "<--INICIO GRUPO--><--INICIO ITEM--><#Valor><--FIN ITEM--><--FIN GRUPO-->");
    writeSettings("[CONFIGURACIONVISORMENU]\r\nARCHIVOPLANTILLA=" + page.string() + "\r\n");
    IndicatorRow sales;
    sales.valor = "18452301.5";
    // With two decimals, the format groups thousands, as the expected pages show: one grouped with
    // commas and a point, the other with points and a comma.
    sales.formato = "$ %.2n";
    // The separators are global, so they are saved here and restored at the end; only EXPECTs run
    // before that, so the restore is always reached.
    const FormatSettings saved = formatSettings();
    formatSettings().thousandSeparator = ',';
    formatSettings().decimalSeparator = '.';
    const auto viewer = makeViewer();
    finishFetch({sales});
    viewer->Refresh(false);
    EXPECT_EQ(viewer->currentPage(), "$ 18,452,301.50");

    // The country affects pages rendered after it, so a forced refresh and a new fetch are needed
    // to see it.
    viewer->SetCountry("CL");
    viewer->Refresh(true);
    finishFetch({sales});
    viewer->Refresh(false);
    EXPECT_EQ(viewer->currentPage(), "$ 18.452.301,50");
    formatSettings() = saved;
}

TEST_F(VisorTest, HiddenIndicatorsAndTheCompaniesShown)
{
    // settings is the file content; filter is the single company filter expected at the resume;
    // page lists the codes left visible.
    struct Case { std::string settings; std::string company; std::string filter; std::string page; };
    const std::string blocks = "<--INICIO GRUPO--><--INICIO ITEM-->[<#CodigoIndicador>]<--FIN ITEM--><--FIN GRUPO-->";
    const fs::path file = root_ / "Lista.htm";
    writeFile(file, blocks);
    const std::string plantilla = "[CONFIGURACIONVISORMENU]\r\nARCHIVOPLANTILLA=" + file.string() + "\r\n";
    const std::vector<Case> cases = {
        {plantilla + "[INDICADORESFILTRADOS_ACME]\r\nCount=1\r\n0=ventas\\DIARIO\\ind2\r\n", "acme", "acme", "[IND1][IND3]"},
        {plantilla + "MUESTRASOLOEMPRESAACTIVA=N\r\n[INDICADORESFILTRADOS_ACME]\r\nCount=1\r\n0=Ventas\\Diario\\IND2\r\n"
                     "[INDICADORESFILTRADOS_]\r\nCount=2\r\n0=Ventas\\Diario\\IND1\r\n1=Ventas\\Diario\\IND3\r\n",
         "acme", "", "[IND2]"},
        {plantilla, "acme", "acme", "[IND1][IND2][IND3]"},
    };
    for (const Case& c : cases) {
        writeSettings(c.settings);
        // A new fake fetch per case, made before the viewer so its filters and resumes belong to
        // this case alone.
        fetch_ = std::make_shared<FakeFetch>();
        const auto viewer = makeViewer(c.company);
        std::vector<IndicatorRow> rows(3);
        rows[0].codigo = "IND1";
        rows[1].codigo = "IND2";
        rows[2].codigo = "IND3";
        finishFetch(rows);
        viewer->Refresh(false);
        EXPECT_EQ(fetch_->companyFilters, std::vector<std::string>{c.filter}) << c.settings;
        EXPECT_EQ(viewer->currentPage(), c.page) << c.settings;
    }
}

TEST_F(VisorTest, FailuresEndOnTheMessagePage)
{
    struct Case { std::string error; std::vector<IndicatorRow> rows; std::string templateText; std::string message; };
    // An empty error means the fetch succeeds with the case's rows; with no rows, the user's name
    // appears in the permission message.
    const std::vector<Case> cases = {
        {"No es posible establecer una conexión con el servidor", {}, "",
         "No es posible establecer una conexión con el servidor. Verifique que el servidor de tablero se encuentre "
         "activo en la máquina tablero.local."},
        {"El servicio respondió <500>", {}, "", "El servicio respondió &lt;500&gt;"},
        {"", {}, "", "El usuario ana no posee permiso a los indicadores"},
    };
    for (const Case& c : cases) {
        fetch_ = std::make_shared<FakeFetch>();
        const auto viewer = makeViewer();
        if (c.error.empty())
            finishFetch(c.rows);
        else
            failFetch(c.error);
        viewer->Refresh(false);
        EXPECT_TRUE(shows(*viewer, "tablero_x.gif")) << c.message;
        // The message sits inside a font element, escaped like the second case's &lt;500&gt;.
        EXPECT_TRUE(shows(*viewer, ">" + c.message + "</font>")) << viewer->currentPage();
    }
}

TEST_F(VisorTest, TemplateFaultsShowOnThePage)
{
    const fs::path file = root_ / "Rota.htm";
    writeSettings("[CONFIGURACIONVISORMENU]\r\nARCHIVOPLANTILLA=" + file.string() + "\r\n");
    writeFile(file, "<html>sin marcas</html>");
    const auto viewer = makeViewer();
    finishFetch({IndicatorRow{}});
    viewer->Refresh(false);
    // Markup without the block delimiters gives a page naming the delimiter the viewer expects.
    EXPECT_TRUE(shows(*viewer, "Plantilla incorrecta, debe usar los delimitadores: <--INICIO GRUPO-->\r\n"));

    // Values without the fields the value placeholder reads: the template cannot be interpreted.
    auto bare = Recordset::Create();
    // A recordset with only the NombrePanel field and one row.
    bare->Fields().Append("NombrePanel", adVarChar, 255, adFldUpdatable);
    bare->Open();
    bare->AddNew();
    bare->setValue("NombrePanel", Variant("P"));
    bare->Update();
    writeFile(root_ / "Valor.htm", "<--INICIO GRUPO--><--INICIO ITEM--><#valor><--FIN ITEM--><--FIN GRUPO-->");
    writeSettings("[CONFIGURACIONVISORMENU]\r\nARCHIVOPLANTILLA=" + (root_ / "Valor.htm").string() + "\r\n");
    viewer->Refresh(true);
    finishFetch({});
    // Set after finishFetch, so these are the values the next refresh reads in place of the empty
    // rows.
    fetch_->valuesText = RecordsetToText(bare, true);
    viewer->Refresh(false);
    EXPECT_TRUE(shows(*viewer, ">Error interpretando la plantilla de indicadores. ")) << viewer->currentPage();
}

TEST_F(VisorTest, WithoutTheSiblingKeyNothingIsFetched)
{
    ::setenv("KOVEX_SIBLING_KEY", (root_ / "no-hay-clave.pem").c_str(), 1);
    const auto viewer = makeViewer();
    EXPECT_EQ(fetch_->resumes, 0);
    EXPECT_TRUE(shows(*viewer, "tablero_x.gif"));
    viewer->Refresh(true);
    EXPECT_EQ(fetch_->resumes, 0);
}

TEST_F(VisorTest, ThePicturesAreGifsOfSixtyFourPixels)
{
    for (const char* name : {"Buscando_Indicadores.gif", "tablero_x.gif"}) {
        // QImage gives a null, zero-sized image when the file is missing or unreadable, so this
        // also checks the pictures are present.
        const QImage image(QString::fromStdString((programFolder_ / name).string()));
        EXPECT_EQ(image.size(), QSize(64, 64)) << name;
    }
}

} // namespace
} // namespace kv::dashboard::testing

namespace kv::dashboard::testing {
namespace {

// Runs the event loop for a while, as the launcher's window does between user actions.
void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    // The single shot quits the loop after the given time, so exec returns then.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The launcher refreshes the viewer whenever its event loop is about to wait.
TEST_F(VisorTest, AnIdleEventLoopShowsTheValuesOfAnEndedFetch)
{
    const auto viewer = makeViewer();
    // The first 20 ms run the loop while the fetch is still running, which must leave the page
    // alone.
    viewer->refreshWhenIdle();
    runEventLoop(20);
    finishFetch({IndicatorRow{}});
    runEventLoop(50);   // well before the fetch poll's first turn
    EXPECT_TRUE(viewer->currentPage().find("Facturado") != std::string::npos);
}

// Without any event the loop would sleep on: while a fetch runs the viewer looks for its end itself.
TEST_F(VisorTest, AFetchThatEndsWhileNothingHappensStillShows)
{
    const auto viewer = makeViewer();
    // No refreshWhenIdle here, so nothing but the viewer's own poll can bring the values onto the
    // page.
    finishFetch({IndicatorRow{}});
    // The loop runs in slices, each a plain wait of the loop: only the viewer's own poll can show the
    // values. Bounded far beyond a loaded machine's delays.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (viewer->currentPage().find("Facturado") == std::string::npos && std::chrono::steady_clock::now() < end)
        runEventLoop(100);
    EXPECT_TRUE(viewer->currentPage().find("Facturado") != std::string::npos);
    // The status panel being hidden shows the poll went through the full render, not only the page
    // text.
    EXPECT_TRUE(viewer->statusPanel()->isHidden());
}

} // namespace
} // namespace kv::dashboard::testing

namespace kv::dashboard::testing {
namespace {

// The launcher may free its dock panel (and the widgets on it) before the viewer.
TEST_F(VisorTest, AViewerWhosePanelIsGoneDoesNothing)
{
    const auto viewer = makeViewer();
    // Frees the dock and the widgets on it while the viewer lives on.
    dock_.reset();
    finishFetch({IndicatorRow{}});
    viewer->Refresh(true);
    EXPECT_FALSE(viewer->HotSpotClick("CMD:ACTUALIZAR"));
    viewer->ShowMessagePage("nada", false);
    // The forced refresh started no second fetch, and the viewer's calls all returned without
    // using the freed widgets.
    EXPECT_EQ(fetch_->resumes, 1);
}

} // namespace
} // namespace kv::dashboard::testing
