// A picture of the module panels as the window shows them: the modules bar with its recent items,
// the module list and a module's tree with folder pictures. With KV_SHOT_DIR set the picture is
// kept there for review.

#include "launcher/ui/MenuImages.h"
#include "launcher/ui/MenuPictures.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TModuleGroups.h"
#include "uikit/ImageList.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

TEST(ModulePanelShot, ShowsGroupsModulesAndAFolderTree)
{
    uikit::TImageList large(32, 32), small(16, 16);
    AppendMenuPictures(large);
    AppendMenuPictures(small);
    QWidget window;
    window.resize(560, 420);
    auto* layout = new QHBoxLayout(&window);
    auto* groups = new TModuleGroups(&large, &small, &window);
    groups->setFixedWidth(200);
    layout->addWidget(groups);
    auto* tree = new TMenuTreeView(10001, &window);
    layout->addWidget(tree);

    groups->SetModules({{10001, "Ventas", ModuleImageIndex(10001, true)},
                        {10005, "Stock", ModuleImageIndex(10005, true)},
                        {10007, "Contabilidad", ModuleImageIndex(10007, true)},
                        {11, "Sueldos", ModuleImageIndex(11, true)}});
    groups->SetActiveGroupIndex(0);
    tree->LoadFromLines("Archivos\n\tClientes\n\tArtículos\nFacturación\n\tFacturas\n\tNotas de crédito\n"
                        "Informes\n\tVentas por cliente\nConsultas\nProcesos diarios\n");
    tree->ApplyBranchImages(small, ModuleImageCount);
    tree->expandAll();
    groups->AddProgramToRecentItems(0, 10, RecentMode::FromSettings, ModuleImageCount + 8, "Facturas (Facturación)");
    groups->AddProgramToRecentItems(0, 11, RecentMode::FromSettings, ModuleImageCount + 2, "Clientes (Archivos)");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage shot = window.grab().toImage();
    // The panels are not empty: the tree draws its folder picture and the list its items.
    const QRect treeArea(tree->mapTo(&window, QPoint(0, 0)), tree->size());
    bool folderColour = false;
    for (int y = treeArea.top(); y < treeArea.top() + 24 && !folderColour; ++y)
        for (int x = treeArea.left(); x < treeArea.left() + 60 && !folderColour; ++x)
            folderColour = QColor(shot.pixel(x, y)).saturation() > 80;
    EXPECT_TRUE(folderColour) << "the first folder shows its picture";
    EXPECT_EQ(groups->LinksView(0)->count(), 2);

    if (const QByteArray dir = qgetenv("KV_SHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        shot.save(QString::fromLocal8Bit(dir) + "/module-panels.png");
    }
}

} // namespace
} // namespace kv::launcher
