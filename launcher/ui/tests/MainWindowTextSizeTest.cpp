// The text size the user picks reaches at once every panel of lists the user reads: the modules'
// bar, the menu trees, the favourites and the search panel, down to their innermost widgets.

#include "MainWindowModulesTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace kv::launcher::testing {
namespace {

TEST_F(MainWindowModulesTest, ATextSizeChangeReachesEveryListPanelAtOnce)
{
    auto window = ShowWindow();
    window->actFavoritos->setChecked(false);
    window->actFavoritos->trigger();
    window->actBuscarPanel->trigger();
    QApplication::processEvents();
    const int start = window->FontSize();
    for (QAction* step : {window->actLargerFonts, window->actLargerFonts, window->actSmallerFonts}) {
        step->trigger();
        QApplication::processEvents();
        const int size = window->FontSize();
        ASSERT_NE(size, start);
        for (const char* panel : {"dpModulos", "dpProcesos", "dpFavoritos", "dpBuscar"}) {
            const QList<QWidget*> widgets = window->PanelBody(panel)->findChildren<QWidget*>();
            ASSERT_FALSE(widgets.isEmpty()) << panel;
            for (const QWidget* widget : widgets) {
                if (widget->isWindow()) continue;   // a pop-up menu keeps the menus' size
                EXPECT_EQ(widget->font().pointSize(), size)
                    << panel << ": " << widget->metaObject()->className() << " \""
                    << widget->objectName().toStdString() << "\"";
            }
        }
    }
}

} // namespace
} // namespace kv::launcher::testing
