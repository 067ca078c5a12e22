#pragma once
// The four looks of a shortcut bar tab, drawn line by line as the window system draws them (a line
// leaves out its end pixel), with the caption centred on the face inside the bevel.

#include "uikit/ShortcutBarGeometry.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

namespace kv::uikit {

enum class TabLook { Normal, Flat, RaisedButton, PressedButton };

struct TabLookColors {
    QColor face;
    BevelColors bevel;
};

QImage DrawTab(QSize size, TabLook look, const TabLookColors& colours, const QString& caption, const QFont& font,
               const QColor& captionColour);

} // namespace kv::uikit
