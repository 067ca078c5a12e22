#include "uikit/KindStyleSheets.h"

#include "uikit/Office11Colors.h"

namespace kv::uikit {
namespace {

QString vertical(const QColor& top, const QColor& bottom)
{
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
        .arg(top.name(), bottom.name());
}

// The single border of every edit: a one-pixel sunken edge (Flat), a plain line (UltraFlat), a line
// in the selection's shade (Office 11).
QString editBorder(TcxLookAndFeelKind kind, const QString& selector, const TdxOffice11Colors& c)
{
    switch (kind) {
    case lfFlat:
        return QStringLiteral("%1 { border-style: solid; border-width: 1px;"
                              " border-color: palette(dark) palette(light) palette(light) palette(dark); }")
            .arg(selector);
    case lfUltraFlat:
        return QStringLiteral("%1 { border: 1px solid palette(dark); }").arg(selector);
    case lfOffice11:
        return QStringLiteral("%1 { border: 1px solid %2; }").arg(selector, c.Office11SelectedBorderColor.name());
    case lfStandard:
        break;
    }
    return {};
}

} // namespace

// Office 11 tabs carry the gradient; the other kinds keep Fusion's tabs.
QString tabStyleSheet(TcxLookAndFeelKind kind, const TdxOffice11Colors& c)
{
    if (kind != lfOffice11)
        return {};
    return QStringLiteral(
               "QTabWidget::pane { border: 1px solid %1; top: -1px; }"
               "QTabBar::tab { background: %2; border: 1px solid %1; border-bottom: none;"
               " padding: 3px 10px; margin-right: 1px; }"
               "QTabBar::tab:!selected { margin-top: 2px; }"
               "QTabBar::tab:selected { background: %3; }")
        .arg(c.Office11ControlBorderColor.name(), vertical(c.Office11ToolbarsColor1, c.Office11ToolbarsColor2),
             vertical(c.Office11DockColor1, c.Office11SelectedColor1));
}

// Flat: a one-pixel raised edge; UltraFlat: a single line that lights up under the mouse; Office 11:
// a rounded gradient face; Standard: Fusion's button.
QString buttonStyleSheet(TcxLookAndFeelKind kind, const TdxOffice11Colors& c)
{
    switch (kind) {
    case lfFlat:
        return QStringLiteral(
            "QPushButton { background: palette(button); border-style: solid; border-width: 1px;"
            " border-color: palette(light) palette(dark) palette(dark) palette(light); padding: 3px 12px; }"
            "QPushButton:pressed { border-color: palette(dark) palette(light) palette(light) palette(dark); }");
    case lfUltraFlat:
        return QStringLiteral(
                   "QPushButton { background: palette(button); border: 1px solid palette(dark); padding: 3px 12px; }"
                   "QPushButton:hover { background: %1; border-color: %2; }"
                   "QPushButton:pressed { background: %3; border-color: %2; }")
            .arg(c.Office11SelectedColor2.name(), c.Office11SelectedBorderColor.name(), c.Office11DownedColor.name());
    case lfOffice11:
        return QStringLiteral(
                   "QPushButton { background: %1; border: 1px solid %2; border-radius: 3px; padding: 3px 12px; }"
                   "QPushButton:hover { background: %3; }"
                   "QPushButton:pressed { background: %4; }")
            .arg(vertical(c.Office11ToolbarsColor1, c.Office11ToolbarsColor2), c.Office11SelectedBorderColor.name(),
                 vertical(c.Office11SelectedColor1, c.Office11SelectedColor2),
                 vertical(c.Office11SelectedDownColor1, c.Office11SelectedDownColor2));
    case lfStandard:
        break;
    }
    return {};
}

// Fusion's frames under Standard. Spin boxes (dates and times too) and combo boxes keep Fusion's frame
// under every kind: a border drawn by a sheet would take their arrows away.
QString editStyleSheet(TcxLookAndFeelKind kind, const QString& selector, const TdxOffice11Colors& c)
{
    if (kind == lfStandard || selector == QLatin1String("QAbstractSpinBox") || selector == QLatin1String("QComboBox"))
        return {};
    return editBorder(kind, selector, c);
}

QString barStyleSheet(TcxLookAndFeelKind kind, const QString& selector, const TdxOffice11Colors& c)
{
    if (kind != lfOffice11)
        return {};
    return QStringLiteral("%1 { background: %2; border: none; }")
        .arg(selector, vertical(c.Office11ToolbarsColor1, c.Office11ToolbarsColor2));
}

} // namespace kv::uikit
