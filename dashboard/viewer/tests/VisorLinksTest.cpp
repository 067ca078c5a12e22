// The page's special links, the sibling programs they start, a real click and the hints.

#include "dashboard/viewer/tests/VisorFixture.h"

#include "dashboard/viewer/SiblingPrograms.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

namespace kv::dashboard::testing {
namespace {

namespace fs = std::filesystem;

// Checks which links the viewer handles through HotSpotClick, the sibling programs those links
// start, a real mouse click on a laid-out link and the hints taken from title attributes. The
// tests use shownViewer, which makes a viewer, ends its first fetch with one default row and
// refreshes it so the built-in page is shown. The fake fetch's resume count tells whether a link
// forced a new fetch. Sibling programs are recording programs, and recordedRun reads back the
// lines they write.
class VisorLinks : public VisorTest {
protected:
    // A viewer showing the built-in page with one indicator.
    std::unique_ptr<TVisorIndicadores> shownViewer(const std::string& company = "acme")
    {
        // Ends the creation fetch before refreshing, because an unforced refresh while a fetch
        // still runs leaves the page as it is.
        auto viewer = makeViewer(company);
        finishFetch({IndicatorRow{}});
        viewer->Refresh(false);
        return viewer;
    }
};

TEST_F(VisorLinks, WhichLinksAreOurs)
{
    // handled is what HotSpotClick returns; resumes counts fetches afterwards: 1 from the viewer's
    // creation, plus 1 when the link forced a refresh.
    struct Case { const char* link; bool handled; int resumes; };
    const std::vector<Case> cases = {
        {"CMD:ACTUALIZAR", true, 2},
        {"cmd:ACTUALIZAR", true, 2},      // the prefix ignores case
        {"CMD:actualizar", false, 1},     // the command word does not
        {"CMD:OTRO", false, 1},
        {"http://example.invalid/", false, 1},
        {"", false, 1},
        {"FONTSIZE:abc", true, 1},        // its error is ignored
    };
    for (const Case& c : cases) {
        // A new FakeFetch is made before each viewer, so each case's count starts from that
        // viewer's own creation fetch.
        fetch_ = std::make_shared<FakeFetch>();
        const auto viewer = shownViewer();
        EXPECT_EQ(viewer->HotSpotClick(c.link), c.handled) << c.link;
        EXPECT_EQ(fetch_->resumes, c.resumes) << c.link;
    }
}

TEST_F(VisorLinks, TheFontSizeStepsDownToFourAndIsWrittenOnlyWhenItChanges)
{
    writeSettings("[VISORMENU]\r\nTAMALETRA=5\r\n");
    const auto viewer = shownViewer();
    EXPECT_EQ(viewer->defaultFontSize(), 5);
    EXPECT_TRUE(viewer->HotSpotClick("FONTSIZE:-"));
    EXPECT_EQ(viewer->defaultFontSize(), 4);
    EXPECT_NE(readSettings().find("TAMALETRA=4"), std::string::npos);

    writeSettings("[VISORMENU]\r\nTAMALETRA=7\r\n");   // proves whether the next step writes
    // At 4 the step down changes nothing, so the viewer keeps 4 rather than the 7 now in the file,
    // and the file stays as written.
    EXPECT_TRUE(viewer->HotSpotClick("FONTSIZE:-"));
    EXPECT_EQ(viewer->defaultFontSize(), 4);
    EXPECT_EQ(readSettings(), "[VISORMENU]\r\nTAMALETRA=7\r\n");

    EXPECT_TRUE(viewer->HotSpotClick("fontsize:+"));
    EXPECT_EQ(viewer->defaultFontSize(), 5);
    EXPECT_TRUE(viewer->HotSpotClick("FONTSIZE:12"));
    EXPECT_EQ(viewer->defaultFontSize(), 12);
    EXPECT_NE(readSettings().find("TAMALETRA=12"), std::string::npos);
    EXPECT_NE(viewer->browser()->toPlainText().indexOf("Facturado"), -1);   // the page was loaded again
}

// Arguments reach the programs exactly as built: blanks and quotes in a company name stay inside
// its one argument.
TEST_F(VisorLinks, SiblingProgramsGetTheirArgumentsAsBuilt)
{
    const std::string folder = "[" + programFolder_.string() + "]";
    // Blanks, quotes and an ampersand in one company name: any splitting or shell quoting of the
    // arguments would change the recorded lines.
    const std::string company = "Acme \"Sur\" & Cía";
    for (std::string_view name : {kConfigurationTool, kAdministrationTool, kDashboardViewerTool})
        writeRecordingProgram(programFolder_ / name);
    const auto viewer = shownViewer(company);

    EXPECT_TRUE(viewer->HotSpotClick("EXECBR:kvtablero-admin"));
    std::vector<std::string> run = recordedRun(programFolder_ / kAdministrationTool);
    ASSERT_FALSE(run.empty());
    // The first recorded line is the working folder, written without brackets; bracketing it lets
    // the whole run compare with one list.
    run[0] = "[" + run[0] + "]";
    // EXECBR starts the administration tool in the program folder with two blank arguments, the
    // user and the company.
    EXPECT_EQ(run, (std::vector<std::string>{folder, "[ ]", "[ ]", "[ana]", "[" + company + "]"}));

    EXPECT_TRUE(viewer->HotSpotClick("EXEC:kvtablero-visor"));
    EXPECT_EQ(recordedRun(programFolder_ / kDashboardViewerTool), std::vector<std::string>{programFolder_.string()});

    EXPECT_TRUE(viewer->HotSpotClick("CMD:CONFIGURAR"));
    // CMD:CONFIGURAR runs the configuration tool with five arguments after the folder line, the
    // last being the password form the fetch source was made with.
    const std::vector<std::string> config = recordedRun(programFolder_ / kConfigurationTool);
    ASSERT_EQ(config.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(config.begin() + 1, config.end()),
              (std::vector<std::string>{"[ ]", "[ ]", "[ana]", "[" + company + "]", "[" + fetch_->password + "]"}));
}

TEST_F(VisorLinks, WithoutACompanyTheConfigurationToolGetsABlankInItsPlace)
{
    writeRecordingProgram(programFolder_ / kConfigurationTool);
    const auto viewer = shownViewer("");
    // Called directly rather than through a link; the empty company becomes a single blank, so the
    // password stays the fifth argument.
    viewer->RunConfigurationTool();
    const std::vector<std::string> config = recordedRun(programFolder_ / kConfigurationTool);
    ASSERT_EQ(config.size(), 6u);
    EXPECT_EQ(config[4], "[ ]");
    EXPECT_EQ(config[5], "[" + fetch_->password + "]");
}

// The document position of the first anchor with this href.
int anchorPosition(QTextDocument* document, const QString& href)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == href) return it.fragment().position();
    return -1;
}

TEST_F(VisorLinks, ClickingTheRefreshLinkRefreshes)
{
    const auto viewer = shownViewer();
    dock_->show();
    QTextBrowser* browser = viewer->browser();
    const int position = anchorPosition(browser->document(), "CMD:ACTUALIZAR");
    ASSERT_GE(position, 0);
    QTextCursor cursor(browser->document());
    // One past the anchor's start, so the cursor rectangle lies on its first character rather than
    // on the boundary with the text before it.
    cursor.setPosition(position + 1);
    const QPoint at = browser->cursorRect(cursor).center();
    // Confirms the point is on the link before clicking, so a layout change fails here and not as
    // a missing refresh.
    ASSERT_EQ(browser->anchorAt(at), "CMD:ACTUALIZAR");
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(fetch_->resumes, 2);
    EXPECT_FALSE(viewer->statusPanel()->isHidden());
}

TEST_F(VisorLinks, TitlesUnderThePointerBecomeTheHint)
{
    const fs::path file = root_ / "Titulos.htm";
    // A titled span of sixteen A's, a blank, then sixteen untitled B's; the entity in the title
    // must come out as í.
    writeFile(file, "<--INICIO GRUPO--><--INICIO ITEM--><p><span title=\"Ventas del d&iacute;a\">AAAAAAAAAAAAAAAA</span> "
                    "BBBBBBBBBBBBBBBB</p><--FIN ITEM--><--FIN GRUPO-->");
    writeSettings("[CONFIGURACIONVISORMENU]\r\nARCHIVOPLANTILLA=" + file.string() + "\r\n");
    const auto viewer = shownViewer();
    dock_->show();
    QTextBrowser* browser = viewer->browser();
    const auto moveTo = [&](int position) {
        QTextCursor cursor(browser->document());
        cursor.setPosition(position);
        const QPoint at = browser->cursorRect(cursor).center();
        QMouseEvent move(QEvent::MouseMove, at, browser->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(browser->viewport(), &move);
        return browser->viewport()->toolTip();
    };
    // Position 4 lies among the A's inside the titled span; position 24 lies among the B's, which
    // have no title, so the hint is cleared.
    EXPECT_EQ(moveTo(4), QString::fromUtf8("Ventas del día"));
    EXPECT_EQ(moveTo(24), QString());
}

} // namespace
} // namespace kv::dashboard::testing
