// The system-information dialog: its drives (disks and shares, no discs or pseudo file systems,
// whole gigabytes), its texts, the user's consent to the usage ping, and the hot fixes asked for
// once per dialog.

#include "launcher/ui/tests/InfoSistemaTestSupport.h"
#include "platform/result/TVarResult.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

using testing::ExecuteLog;
using testing::InfoAdapter;
using testing::TableSources;

// 2^30 bytes; drive rows show whole gigabytes rounded down, so 500 * GB - 1 bytes shows as 499.
constexpr std::int64_t GB = std::int64_t(1) << 30;


std::vector<VolumeRecord> Volumes()
{
    // The sample used by the dialog tests; the expectation below gives its rows: / with 499 and
    // 119, and /mnt/red with 2048 and 1000.
    return testing::SampleVolumes();
}

TEST(InfoSistemaDrives, ListsDisksAndSharesOnly)
{
    // Each case is one volume on its own; listed says whether DriveRowsOf keeps it. ext4, nfs4 and
    // cifs are kept; disc, proc, tmpfs, squashfs loop and overlay volumes are not, and the vfat
    // case, which passes a sixth field as false, is not either.
    struct Case { VolumeRecord volume; bool listed; };
    for (const auto& c : std::vector<Case>{
             {{"/", "/dev/sda1", "ext4", 500 * GB - 1, 120 * GB}, true},
             {{"/media/cdrom", "/dev/sr0", "iso9660", 700 << 20, 0}, false},
             {{"/media/dvd", "/dev/sr1", "udf", 4 * GB, 0}, false},
             {{"/mnt/red", "servidor:/export", "nfs4", 2048 * GB, 1000 * GB}, true},
             {{"/mnt/compartido", "//servidor/datos", "cifs", 10 * GB, 5 * GB}, true},
             {{"/proc", "proc", "proc", 0, 0}, false},
             {{"/run", "tmpfs", "tmpfs", GB, GB}, false},
             {{"/snap/core/1", "/dev/loop3", "squashfs", GB, 0}, false},
             {{"/", "overlay", "overlay", 100 * GB, 50 * GB}, false},
             {{"/mnt/usb", "/dev/sdb1", "vfat", 16 * GB, 8 * GB, false}, false}}) {
        // The root and the type are printed, so a failure names its case.
        EXPECT_EQ(DriveRowsOf({c.volume}).size(), c.listed ? 1u : 0u) << c.volume.root << " " << c.volume.fileSystemType;
    }
    // A disk of 500 gigabytes less one byte shows 499; the order is the system's.
    EXPECT_EQ(DriveRowsOf(Volumes()), (std::vector<DriveRow>{{"/", 499, 119}, {"/mnt/red", 2048, 1000}}));
}

// findChildren searches all descendants, so every caption in the dialog is collected without
// naming each label.
QStringList LabelTexts(QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

TEST(InfoSistemaDialog, ShowsTheWorkstationFacts)
{
    InfoAdapter adapter;
    TfrmInfoSistema dialog(nullptr, TableSources(std::make_shared<ExecuteLog>(), nullptr));
    dialog.SetInstallationId("DEMO01");
    dialog.SetAdapter(&adapter);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_EQ(dialog.windowTitle(), "Información del sistema");
    // The dialog opens at a fixed 452 by 397, the size the picture test also expects.
    EXPECT_EQ(dialog.size(), QSize(452, 397));
    EXPECT_EQ(dialog.pcPaginas->currentIndex(), 0);
    const QStringList tabs{dialog.pcPaginas->tabText(0), dialog.pcPaginas->tabText(1), dialog.pcPaginas->tabText(2)};
    EXPECT_EQ(tabs, QStringList({"Sistema", "Equipo", "HotFix instalados"}));
    const QStringList labels = LabelTexts(&dialog);
    for (const char* text : {"Versión:", "Carpeta de instalación:", "Carpeta de configuración:", "Lenguaje:", "Física:",
                             "Disponible:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(dialog.laVersion->text(), "5.2.0.1");
    EXPECT_EQ(dialog.laCarpetaInst->text(), "/opt/kovex/DEMO01/");
    EXPECT_EQ(dialog.laCarpetaConfig->text(), "/etc/kovex/DEMO01/");
    // The system line must read "name - details   Versión: number", with three spaces before
    // Versión.
    EXPECT_TRUE(dialog.laSistemaOperativo->text().contains(QRegularExpression(".* - .*   Versión: .*")))
        << dialog.laSistemaOperativo->text().toStdString();
    EXPECT_TRUE(dialog.laMemoriaFisica->text().endsWith(" Mb"));
    EXPECT_TRUE(dialog.laMemoriaDisponible->text().endsWith(" Mb"));
    // The two rows are the sample's disk and share, with the disk first.
    ASSERT_EQ(dialog.lvDrives->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.lvDrives->topLevelItem(0)->text(0), "/");
    EXPECT_EQ(dialog.lvDrives->topLevelItem(0)->text(1), "499");
    EXPECT_EQ(dialog.lvDrives->topLevelItem(0)->text(2), "119");
    EXPECT_EQ(dialog.lvDrives->headerItem()->text(2), "Espacio disponible (Gb)");
    EXPECT_EQ(dialog.MemoHotFix->font().family(), "Courier New");
    EXPECT_EQ(dialog.cxCheckBox1->text(), "Enviar información a Kovex");
    // The row must equal LanguageText of the system locale, and also must not be empty.
    EXPECT_EQ(dialog.laLenguajeSO->text(), LanguageText(QLocale::system()));
    EXPECT_FALSE(dialog.laLenguajeSO->text().isEmpty()) << "the tests run in the C locale, which names no language";
}

// "Lenguaje:" names the language in its own words, and is never empty, not even in the C locale.
TEST(InfoSistemaDialog, TheLanguageRowNamesTheLanguageOrTheCLocale)
{
    // Each language is named in its own tongue, and the C locale gets a fixed Spanish text.
    const std::pair<QLocale, QString> cases[] = {{QLocale(QLocale::Spanish, QLocale::Chile), "español"},
                                                 {QLocale(QLocale::Portuguese, QLocale::Brazil), "português"},
                                                 {QLocale::c(), "C/POSIX (sin idioma regional)"}};
    for (const auto& [locale, text] : cases)
        EXPECT_EQ(LanguageText(locale), text) << locale.name().toStdString();
}

// A file that cannot be opened reads as an empty array.
QByteArray ReadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The check box shows [Ping] Habilitado (checked when absent); closing writes the box's state.
TEST(InfoSistemaDialog, KeepsTheUsersConsentOnClose)
{
    // content is the settings file before the dialog opens (empty means none), shown is the box's
    // expected state, chosen is what the user sets, and written is the exact file after closing.
    struct Case { QByteArray content; bool shown; bool chosen; QByteArray written; };
    // No file shows as checked; another section is kept, with a blank line before the new [Ping];
    // Habilitado=0 shows as unchecked and FechaUltimoPing keeps its place; an unreadable value
    // shows as checked, like an absent one.
    for (const auto& c : std::vector<Case>{
             {"", true, false, "[Ping]\r\nHabilitado=0\r\n"},
             {"[Estilos]\r\nEstilo=2\r\n", true, true, "[Estilos]\r\nEstilo=2\r\n\r\n[Ping]\r\nHabilitado=1\r\n"},
             {"[Ping]\r\nHabilitado=0\r\nFechaUltimoPing=46000\r\n", false, true,
              "[Ping]\r\nHabilitado=1\r\nFechaUltimoPing=46000\r\n"},
             {"[Ping]\r\nHabilitado=quizas\r\n", true, true, "[Ping]\r\nHabilitado=1\r\n"}}) {
        // The first case expects a file holding only [Ping], so each case must start from the file
        // of its own adapter.
        InfoAdapter adapter;
        if (!c.content.isEmpty()) {
            QFile file(QString::fromStdString(adapter.SettingsFile()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        TfrmInfoSistema dialog(nullptr, TableSources(std::make_shared<ExecuteLog>(), nullptr));
        dialog.SetAdapter(&adapter);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.cxCheckBox1->isChecked(), c.shown) << c.content.toStdString();
        dialog.cxCheckBox1->setChecked(c.chosen);
        QTest::keyClick(&dialog, Qt::Key_Escape);   // the cancel button closes with OK
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(ReadFile(adapter.SettingsFile()), c.written) << c.content.toStdString();
    }
}

TEST(InfoSistemaDialog, AsksForTheHotFixesOncePerDialog)
{
    InfoAdapter adapter;
    // The log is shared by both dialogs, so its count of requests grows by one per dialog.
    auto log = std::make_shared<ExecuteLog>();
    // The server's text has CRLF lines, and the memo must show them as plain newlines.
    log->ownerData = "KB0001 Corrección de stock\r\nKB0002 Facturas\r\n";
    for (int dialogs = 1; dialogs <= 2; ++dialogs) {
        TfrmInfoSistema dialog(nullptr, TableSources(log, nullptr));
        dialog.SetAdapter(&adapter);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Showing the dialog asks for nothing, because the request waits for the page itself.
        EXPECT_EQ(log->processes.size(), std::size_t(dialogs - 1)) << "not before the page is shown";
        // Two visits to the page in one dialog make a single request.
        for (int visit = 0; visit < 2; ++visit) {
            dialog.pcPaginas->setCurrentIndex(2);
            dialog.pcPaginas->setCurrentIndex(1);
        }
        ASSERT_EQ(log->processes.size(), std::size_t(dialogs));
        EXPECT_EQ(log->processes.back(), "ADM_PROC\\HOTFIX_INSTALADOS_EXECUTE");
        EXPECT_EQ(dialog.MemoHotFix->toPlainText(), "KB0001 Corrección de stock\nKB0002 Facturas\n");
        dialog.accept();
    }
}

TEST(InfoSistemaDialog, AServerErrorGoesToTheHandlerAndIsAskedAgain)
{
    InfoAdapter adapter;
    auto log = std::make_shared<ExecuteLog>();
    log->ownerData = "KB0001";
    // The answer carries a server error whose text must reach the handler.
    log->answer = TVarResult(1, "ADM_PROC", "Execute", 55, "Error", "No se pudo leer la lista", "", "", 0, 0, 'T')
                      .ToVResult();
    // The handler's messages are collected here.
    auto errors = std::make_shared<std::vector<std::string>>();
    TfrmInfoSistema dialog(nullptr, TableSources(log, errors));
    dialog.SetAdapter(&adapter);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.pcPaginas->setCurrentIndex(2);
    ASSERT_EQ(errors->size(), 1u);
    EXPECT_NE(errors->front().find("No se pudo leer la lista"), std::string::npos) << errors->front();
    // After an error, nothing is shown and the list does not count as loaded.
    EXPECT_TRUE(dialog.MemoHotFix->toPlainText().isEmpty());
    EXPECT_FALSE(dialog.HotFixesLoaded());
    dialog.pcPaginas->setCurrentIndex(0);
    // An empty Variant as the answer lets the next request succeed.
    log->answer = Variant();
    dialog.pcPaginas->setCurrentIndex(2);
    // Leaving the page and coming back asks again, because the last request failed.
    EXPECT_EQ(log->processes.size(), 2u) << "the next visit asks again";
    EXPECT_EQ(dialog.MemoHotFix->toPlainText(), "KB0001");
    EXPECT_TRUE(dialog.HotFixesLoaded());
}

// "Cerrar" clicked while the dialog reads its facts ends the dialog: it never waits hidden.
TEST(InfoSistemaDialog, ACloseWhileTheFactsAreReadEndsTheDialog)
{
    InfoAdapter adapter;
    auto sources = TableSources(std::make_shared<ExecuteLog>(), nullptr);
    TfrmInfoSistema* shown = nullptr;
    // The original reader is kept, and the wrapper below calls it after its click.
    const auto folders = sources.folders;
    sources.folders = [&](const std::string& id) {
        // Whenever the dialog reads its folders once built, Cerrar is clicked in the middle of the
        // read; shown is still null during construction, so nothing is clicked then.
        if (shown) QTest::mouseClick(shown->findChild<QPushButton*>("btnCerrar"), Qt::LeftButton);
        return folders(id);
    };
    TfrmInfoSistema dialog(nullptr, std::move(sources));
    shown = &dialog;
    dialog.SetAdapter(&adapter);
    bool stuck = false;
    // If the dialog has not ended within 30 s, stuck is set and the dialog is rejected, so exec
    // returns and the test fails instead of hanging.
    QTimer::singleShot(30000, &dialog, [&] {   // only a dialog that never closes gets this far
        stuck = true;
        dialog.done(QDialog::Rejected);
    });
    // Cerrar closes the dialog as accepted.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(stuck) << "the dialog stayed open, hidden";
}

// A folder too long for the dialog keeps its whole text, shown in its tip.
TEST(InfoSistemaDialog, ALongFolderKeepsItsWholeText)
{
    InfoAdapter adapter;
    auto sources = TableSources(std::make_shared<ExecuteLog>(), nullptr);
    // 120 x's make the path wider than the dialog.
    const std::string longFolder = "/srv/kovex/instalaciones/" + std::string(120, 'x') + "/Sistema/";
    // Every installation gets this pair of folders, installation then configuration.
    sources.folders = [&](const std::string&) { return std::pair<std::string, std::string>{longFolder, "/etc/kovex/"}; };
    TfrmInfoSistema dialog(nullptr, std::move(sources));
    dialog.SetAdapter(&adapter);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The folders are read from the dialog's own loop once it shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.laCarpetaInst->text().isEmpty(); }, 30000));
    // The long text does not grow the dialog.
    EXPECT_EQ(dialog.size(), QSize(452, 397));
    EXPECT_EQ(dialog.laCarpetaInst->text().toStdString(), longFolder);
    EXPECT_EQ(dialog.laCarpetaInst->toolTip().toStdString(), longFolder);
    // The label's right edge stays inside the dialog while its text stays whole.
    EXPECT_LE(dialog.laCarpetaInst->geometry().right(), dialog.width());
}

} // namespace
} // namespace kv::launcher
