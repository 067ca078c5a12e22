// A picture of the system-information dialog on its "Equipo" page, drives from a table. With
// KV_SHOT_DIR set it is kept there as info-sistema.png for review.

#include "launcher/ui/tests/InfoSistemaTestSupport.h"

#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

TEST(InfoSistemaShot, ShowsTheWorkstationPage)
{
    testing::InfoAdapter adapter;
    TfrmInfoSistema dialog(nullptr, testing::TableSources(std::make_shared<testing::ExecuteLog>(), nullptr));
    dialog.SetInstallationId("DEMO01");
    dialog.SetAdapter(&adapter);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The dialog reads its facts from its own loop once shown: wait for the drive rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.lvDrives->topLevelItemCount() == 2; }, 30000));
    dialog.pcPaginas->setCurrentIndex(1);
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(452, 397) * dialog.devicePixelRatio());
    // Every drive row fits the list: its last row lies inside the view.
    const QRect last = dialog.lvDrives->visualItemRect(dialog.lvDrives->topLevelItem(1));
    EXPECT_TRUE(dialog.lvDrives->viewport()->rect().contains(last)) << "both drives show";
    if (const QByteArray dir = qgetenv("KV_SHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath("info-sistema.png"));
        dialog.pcPaginas->setCurrentIndex(0);
        dialog.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("info-sistema-sistema.png"));
    }
}

} // namespace
} // namespace kv::launcher
