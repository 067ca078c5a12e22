/*
 * Sets the application-wide style, palette and font so that test rendering does not follow the
 * desktop's settings.
 */
#include "uikit/testing/FixedLook.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace kv::uikit::test {

void useFixedLook()
{
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // The palette is read from the style set just above, so these two calls must stay in this
    // order.
    QApplication::setPalette(QApplication::style()->standardPalette());
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    QApplication::setFont(font);
}

} // namespace kv::uikit::test
