/*
 * Applies a look-and-feel kind to every control under an owner widget. The Office 11 colours are
 * built once per call, and walk goes through the child widgets. Windows and Qt's inner parts are
 * skipped, except the two inner parts that hold the owner's controls. For each widget, the table
 * of rows picks its settings, and the walk goes on into its children unless the widget is a Frame
 * or a whole control. A Frame's own row runs ApplyLookAndFeel on it, so its contents are styled
 * through that call.
 */
#include "uikit/LookAndFeel.h"

#include "uikit/Frame.h"
#include "uikit/KindStyleSheets.h"
#include "uikit/Office11Colors.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <iterator>

namespace kv::uikit {
namespace {

// Only the font family is replaced; the size and other font attributes each widget already had are
// kept.
const QString styleFontName = QStringLiteral("MS Sans Serif");

// Holds references, so a Context is only valid during the walk call that built it.
struct Context {
    EditStyleController& controller;
    TcxLookAndFeelKind kind;               // after AdjustLookAndFeelKind
    const std::optional<QColor>& contentStyle;
    const TdxOffice11Colors& colors;
};

template <class T>
bool isA(const QWidget* w)
{
    return qobject_cast<const T*>(w) != nullptr;
}

bool isEdit(const QWidget* w)
{
    return isA<QLineEdit>(w) || isA<QAbstractSpinBox>(w) || isA<QComboBox>(w) || isA<QTextEdit>(w)
        || isA<QPlainTextEdit>(w);
}

// The order matches isEdit, so the last choice is reached only by a plain-text edit.
QString editSelector(const QWidget* w)
{
    if (isA<QLineEdit>(w)) return QStringLiteral("QLineEdit");
    if (isA<QAbstractSpinBox>(w)) return QStringLiteral("QAbstractSpinBox");
    if (isA<QComboBox>(w)) return QStringLiteral("QComboBox");
    if (isA<QTextEdit>(w)) return QStringLiteral("QTextEdit");
    return QStringLiteral("QPlainTextEdit");
}

void setFontName(QWidget* w)
{
    QFont font = w->font();
    font.setFamily(styleFontName);
    w->setFont(font);
}

void setKind(QWidget* w, TcxLookAndFeelKind kind)
{
    w->setProperty("lookAndFeelKind", int(kind));
}

void setTransparent(QWidget* w)
{
    w->setAutoFillBackground(false);
    w->setProperty("transparent", true);
}

void followController(const Context& c, QWidget* w)
{
    // The controller is stored as a QObject pointer property on the widget.
    w->setProperty("styleController", QVariant::fromValue(static_cast<QObject*>(&c.controller)));
}

// A frame's look by kind: Fusion's sunken panel (Standard), a one-pixel sunken edge (Flat), a single
// line (UltraFlat and Office 11).
void setFrameLook(QFrame* frame, TreeListLook look)
{
    switch (look) {
    case TreeListLook::Standard: frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken); break;
    case TreeListLook::Flat: frame->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case TreeListLook::UltraFlat: frame->setFrameStyle(QFrame::Box | QFrame::Plain); break;
    }
    // Every look uses a line width of 1.
    frame->setLineWidth(1);
}

TreeListLook frameLookOf(TcxLookAndFeelKind kind)
{
    switch (kind) {
    case lfStandard: return TreeListLook::Standard;
    case lfFlat: return TreeListLook::Flat;
    case lfUltraFlat:
    case lfOffice11: break;
    }
    // UltraFlat and Office 11 share the single-line frame.
    return TreeListLook::UltraFlat;
}

void applyFrame(const Context& c, QWidget* w)
{
    // This styles the frame's children through a fresh walk. walk does not descend into a Frame
    // itself, so its contents are visited only once.
    ApplyLookAndFeel(c.controller, w, c.contentStyle);
}

void applyTabs(const Context& c, QWidget* w)
{
    setKind(w, c.kind);
    w->setProperty("gradientTabs", c.kind == lfOffice11);
    w->setStyleSheet(tabStyleSheet(c.kind, c.colors));
}

void applyBar(const Context& c, QWidget* w)
{
    setKind(w, c.kind);
    w->setProperty("useLookAndFeel", true);
    // Row 3 matches only these three classes, so anything not a tool bar or menu bar is the status
    // bar.
    const char* selector = isA<QToolBar>(w) ? "QToolBar" : isA<QMenuBar>(w) ? "QMenuBar" : "QStatusBar";
    w->setStyleSheet(barStyleSheet(c.kind, QString::fromLatin1(selector), c.colors));
}

void applyRadioButton(const Context& c, QWidget* w)
{
    setKind(w, c.kind);
    setTransparent(w);
    setFontName(w);
}

void applyGrid(const Context& c, QWidget* w)
{
    setKind(w, c.kind);
    // A QTableView is a QFrame, so the cast reaches its frame settings.
    setFrameLook(static_cast<QFrame*>(w), frameLookOf(c.kind));
    setFontName(w);
}

// A view whose odd rows already have a style keeps it.
void applyGridView(const Context& c, QWidget* w)
{
    auto* view = static_cast<QAbstractItemView*>(w);
    // With no content style nothing changes. A view given a colour gets it as AlternateBase, and
    // alternating rows are turned on.
    if (!c.contentStyle || view->alternatingRowColors())
        return;
    QPalette palette = view->palette();
    palette.setColor(QPalette::AlternateBase, *c.contentStyle);
    view->setPalette(palette);
    view->setAlternatingRowColors(true);
}

// The tree has looks of its own, taken by ordinal: Flat gives the tree's Standard, Standard its Flat;
// Office 11, which it lacks, its Standard.
void applyTreeList(const Context& c, QWidget* w)
{
    // Office 11 (3) becomes look 0, and every other kind keeps its number. The frame here follows
    // this look, not frameLookOf.
    const auto look = TreeListLook(c.kind == lfOffice11 ? 0 : int(c.kind));
    w->setProperty("treeListLook", int(look));
    setFrameLook(static_cast<QFrame*>(w), look);
    setFontName(w);
}

void applyButton(const Context& c, QWidget* w)
{
    setKind(w, c.kind);
    w->setStyleSheet(buttonStyleSheet(c.kind, c.colors));
    setFontName(w);
}

void applyLabel(const Context& c, QWidget* w)
{
    followController(c, w);
    setTransparent(w);
    w->setProperty("transparentBorder", false);
    setFontName(w);
}

// Check boxes move 3 pixels to the left each time (inside a layout, the layout's place wins).
void applyCheckBox(const Context& c, QWidget* w)
{
    applyLabel(c, w);
    // Applying the look-and-feel twice moves an unplaced check box 6 pixels.
    w->move(w->x() - 3, w->y());
}

void applyGroupBox(const Context& c, QWidget* w)
{
    // Only Standard keeps Standard; every other kind, Office 11 included, gives a flat group box.
    const TcxLookAndFeelKind kind = c.controller.kind() == lfStandard ? lfStandard : lfFlat;
    w->setProperty("styleLookAndFeelKind", int(kind));
    static_cast<QGroupBox*>(w)->setFlat(kind == lfFlat);
    setTransparent(w);
    setFontName(w);
}

void applyEdit(const Context& c, QWidget* w)
{
    followController(c, w);
    setFontName(w);
    w->setProperty("singleBorder", true);
    // Spin boxes and combo boxes get an empty sheet, which also clears any sheet set on them
    // earlier.
    w->setStyleSheet(editStyleSheet(c.kind, editSelector(w), c.colors));
}

// Without 3D, a framed widget draws its frame plain; the shadow it had is kept for when 3D returns.
void applyOther(const Context& c, QWidget* w)
{
    // Only Standard counts as 3D.
    const bool ctl3D = c.controller.kind() == lfStandard;
    w->setProperty("ctl3D", ctl3D);
    if (auto* frame = qobject_cast<QFrame*>(w); frame && frame->frameShape() != QFrame::NoFrame) {
        const QVariant kept = frame->property("shadow3D");
        // The shadow is saved only while it is not plain, so a second non-3D pass does not
        // overwrite the saved shadow with Plain.
        if (!ctl3D && frame->frameShadow() != QFrame::Plain) {
            frame->setProperty("shadow3D", int(frame->frameShadow()));
            frame->setFrameShadow(QFrame::Plain);
        } else if (ctl3D && kept.isValid()) {
            // The saved shadow stays on the frame after it is restored, ready for the next non-3D
            // pass.
            frame->setFrameShadow(QFrame::Shadow(kept.toInt()));
        }
    }
    setFontName(w);
}

// The rows in order: the first row a widget matches names its group, and the widget takes the
// settings of every row of that group it matches (a table view is both the grid and its view).
struct Row {
    int group;
    bool (*matches)(const QWidget*);
    void (*apply)(const Context&, QWidget*);
};

// Order matters. For example, a QTableView first matches a group 4 row, so it takes both grid rows
// but never the catch-all. A QCheckBox first matches group 5 and, not being a QLabel, takes only
// applyCheckBox. The last row matches every widget.
const Row rows[] = {
    {1, isA<Frame>, applyFrame},
    {2, [](const QWidget* w) { return isA<QTabWidget>(w) || isA<QTabBar>(w); }, applyTabs},
    {3, [](const QWidget* w) { return isA<QToolBar>(w) || isA<QMenuBar>(w) || isA<QStatusBar>(w); }, applyBar},
    {4, isA<QRadioButton>, applyRadioButton},
    {4, isA<QTableView>, applyGrid},
    {4, isA<QTableView>, applyGridView},
    {4, isA<QTreeView>, applyTreeList},
    {4, isA<QPushButton>, applyButton},
    {5, isA<QCheckBox>, applyCheckBox},
    {5, isA<QLabel>, applyLabel},
    {6, isA<QGroupBox>, applyGroupBox},
    {7, isEdit, applyEdit},
    {9, [](const QWidget*) { return true; }, applyOther},
};

void applyRows(const Context& c, QWidget* w)
{
    // The catch-all row guarantees a match, so first is never the end of the table.
    const Row* first = std::find_if(std::begin(rows), std::end(rows), [w](const Row& r) { return r.matches(w); });
    for (const Row& row : rows)
        if (row.group == first->group && row.matches(w))
            row.apply(c, w);
}

// Qt names the inner parts of its controls "qt_..."; two of them hold the owner's controls.
bool isInnerPart(const QWidget* w)
{
    return w->objectName().startsWith(QLatin1String("qt_"));
}

bool holdsOwnersControls(const QWidget* w)
{
    return w->objectName() == QLatin1String("qt_tabwidget_stackedwidget")
        || w->objectName() == QLatin1String("qt_scrollarea_viewport");
}

// Controls whose children are their own parts, not the owner's controls.
bool isWholeControl(const QWidget* w)
{
    // A QScrollArea is walked into even though it is an abstract scroll area, because its viewport
    // holds the owner's controls.
    if (isA<QScrollArea>(w))
        return false;
    return isA<QAbstractButton>(w) || isA<QLabel>(w) || isEdit(w) || isA<QAbstractScrollArea>(w)
        || isA<QTabBar>(w) || isA<QToolBar>(w) || isA<QMenuBar>(w) || isA<QStatusBar>(w)
        || isA<QAbstractSlider>(w) || isA<QProgressBar>(w) || isA<QCalendarWidget>(w);
}

void walk(EditStyleController& controller, QWidget* parent, const std::optional<QColor>& contentStyle,
          const TdxOffice11Colors& colors)
{
    const QObjectList children = parent->children();   // a copy: settings may add children (styles)
    for (QObject* object : children) {
        auto* w = qobject_cast<QWidget*>(object);
        // Child windows such as dialogs are left to be styled on their own.
        if (!w || w->isWindow())
            continue;
        if (isInnerPart(w)) {
            if (holdsOwnersControls(w))
                walk(controller, w, contentStyle, colors);
            continue;
        }
        // The kind is adjusted again for each widget, so each call can see a change in the
        // palette's Office 11 availability.
        const Context context{controller, AdjustLookAndFeelKind(controller), contentStyle, colors};
        applyRows(context, w);
        // A Frame was already walked by its own row, and a whole control's children are its own
        // parts.
        if (!isA<Frame>(w) && !isWholeControl(w))
            walk(controller, w, contentStyle, colors);
    }
}

} // namespace

TcxLookAndFeelKind AdjustLookAndFeelKind(EditStyleController& controller)
{
    // The downgrade is stored on the controller, so later calls and every other window that
    // follows it see Standard.
    if (controller.kind() == lfOffice11 && !controller.office11SchemeAvailable())
        controller.setKind(lfStandard);
    return controller.kind();
}

void ApplyLookAndFeel(EditStyleController& controller, QWidget* owner, std::optional<QColor> contentStyle)
{
    if (!owner)
        return;
    // The colours are built from the application palette once for the whole walk.
    const TdxOffice11Colors colors(QApplication::palette());
    walk(controller, owner, contentStyle, colors);
}

} // namespace kv::uikit
