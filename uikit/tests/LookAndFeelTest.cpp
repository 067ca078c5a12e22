/*
 * Tests ApplyLookAndFeel by building widget trees under a plain form, running an
 * EditStyleController of a given kind over them, and reading back dynamic properties, frame
 * styles, style sheets, fonts and positions. Children are made with add so each one has an object
 * name that findChild can look up after the pass. PaletteScope swaps the application palette for a
 * case and resets it afterwards, so the palette-dependent case does not leak into later tests.
 * Several tables are indexed by the kind's value, in the order Flat, Standard, UltraFlat,
 * Office11.
 */
#include "uikit/LookAndFeel.h"

#include "uikit/Frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>

namespace kv::uikit {
namespace {

// Creates a named child; the parent takes ownership through Qt's object tree, so the test never
// deletes it. A null parent is used only where addTab or setWidget reparents the widget
// afterwards.
template <class T>
T* add(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    // The object name is the key the tests use with findChild.
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A dark palette with only five roles set; every other role keeps the default-constructed
// QPalette's colour.
QPalette darkPalette()
{
    QPalette palette;
    // The explicit std::pair on the first element lets the braced list deduce one element type for
    // all five entries.
    for (auto [role, color] : {std::pair{QPalette::Window, QColor(53, 53, 53)}, {QPalette::WindowText, QColor(Qt::white)},
                               {QPalette::Button, QColor(53, 53, 53)}, {QPalette::Base, QColor(42, 42, 42)},
                               {QPalette::Text, QColor(Qt::white)}})
        palette.setColor(role, color);
    return palette;
}

// Puts the application's palette back when the test ends.
struct PaletteScope {
    explicit PaletteScope(const QPalette& palette) { QApplication::setPalette(palette); }
    // Restores the style's standard palette, not whatever palette was active before, so tests must
    // not rely on an earlier custom palette surviving.
    ~PaletteScope() { QApplication::setPalette(QApplication::style()->standardPalette()); }
};

QObject* controllerOf(const QWidget* w)
{
    // Reads the controller stored on a widget; an absent property converts to nullptr, which the
    // isController reader below depends on.
    return w->property("styleController").value<QObject*>();
}

// Under a palette without Office 11 colours (a dark one) an Office 11 controller turns Standard at the
// first control, and the controls get Standard; a light palette keeps Office 11.
TEST(LookAndFeel, Office11WithoutItsSchemeBecomesStandard)
{
    // Pairs the palette (dark or standard) with the kind the Office 11 controller should end up
    // as.
    struct Case { bool dark; TcxLookAndFeelKind kind; };
    for (const Case& c : {Case{true, lfStandard}, Case{false, lfOffice11}}) {
        // The scope is declared before the form, so the form is destroyed first and the palette is
        // reset only afterwards, on each iteration.
        PaletteScope scope(c.dark ? darkPalette() : QApplication::style()->standardPalette());
        QWidget form;
        auto* button = add<QPushButton>(&form, "button");
        EditStyleController controller(lfOffice11);
        ApplyLookAndFeel(controller, &form);
        EXPECT_EQ(controller.kind(), c.kind) << c.dark;
        EXPECT_EQ(button->property("lookAndFeelKind").toInt(), int(c.kind)) << c.dark;
        // Adjusting again after the pass must give the same kind, so the switch to Standard is
        // stable.
        EXPECT_EQ(AdjustLookAndFeelKind(controller), c.kind) << c.dark;
    }
}

// Each application moves a check box 3 pixels to the left: twice makes 6, wherever it stands.
TEST(LookAndFeel, ApplyingTwiceMovesCheckBoxesSixPixels)
{
    QWidget form;
    auto* loose = add<QCheckBox>(&form, "loose");
    // 40 moves to 34 after two passes, at 3 pixels per pass.
    loose->move(40, 10);
    auto* group = add<QGroupBox>(&form, "group");
    auto* grouped = add<QCheckBox>(group, "grouped");
    // A check box inside a group box moves too, from 20 to 14, so nested containers are walked.
    grouped->move(20, 30);
    auto* label = add<QLabel>(&form, "label");
    // Labels are not moved; only check boxes are expected to shift.
    label->move(40, 60);
    EditStyleController controller(lfFlat);
    ApplyLookAndFeel(controller, &form);
    ApplyLookAndFeel(controller, &form);
    EXPECT_EQ(loose->pos(), QPoint(34, 10));
    EXPECT_EQ(grouped->pos(), QPoint(14, 30));
    EXPECT_EQ(label->pos(), QPoint(40, 60));
}

// A frame's controls are reached through the frame, a frame inside a frame through that one, each
// control once.
TEST(LookAndFeel, NestedFramesAreReachedOnce)
{
    QWidget form;
    auto* outer = add<Frame>(&form, "outer");
    auto* outerBox = add<QCheckBox>(outer, "outerBox");
    // Both boxes start at 20 and must end at 17: a single 3-pixel move proves each is reached
    // once, not once per enclosing frame.
    outerBox->move(20, 0);
    auto* holder = add<QWidget>(outer, "holder");
    // The inner frame sits under a plain widget inside the outer frame, so the walk must pass
    // through ordinary containers to find it.
    auto* inner = add<Frame>(holder, "inner");
    auto* innerBox = add<QCheckBox>(inner, "innerBox");
    innerBox->move(20, 0);
    auto* innerEdit = add<QLineEdit>(inner, "innerEdit");
    EditStyleController controller(lfUltraFlat);
    ApplyLookAndFeel(controller, &form);
    EXPECT_EQ(outerBox->x(), 17);
    EXPECT_EQ(innerBox->x(), 17);
    EXPECT_EQ(controllerOf(innerEdit), &controller);
    EXPECT_EQ(innerEdit->font().family(), "MS Sans Serif");
    // The frames themselves take no control's settings.
    EXPECT_FALSE(outer->property("ctl3D").isValid());
    EXPECT_FALSE(inner->property("ctl3D").isValid());
    // The plain holder widget does take the setting that the frames are expected to lack.
    EXPECT_TRUE(holder->property("ctl3D").isValid());
}

// The tree view's own looks go by the kind's ordinal: Flat gives the tree Standard, Standard the
// tree's Flat, UltraFlat its UltraFlat; Office 11, which the tree lacks, its Standard.
TEST(LookAndFeel, TreeTakesItsOwnLookByOrdinal)
{
    // Each kind maps to a tree look plus the frame shape and shadow expected on the QTreeWidget.
    struct Case { TcxLookAndFeelKind kind; TreeListLook look; QFrame::Shape shape; QFrame::Shadow shadow; };
    for (const Case& c : {Case{lfFlat, TreeListLook::Standard, QFrame::StyledPanel, QFrame::Sunken},
                          Case{lfStandard, TreeListLook::Flat, QFrame::Panel, QFrame::Sunken},
                          Case{lfUltraFlat, TreeListLook::UltraFlat, QFrame::Box, QFrame::Plain},
                          Case{lfOffice11, TreeListLook::Standard, QFrame::StyledPanel, QFrame::Sunken}}) {
        QWidget form;
        auto* tree = add<QTreeWidget>(&form, "tree");
        EditStyleController controller(c.kind);
        ApplyLookAndFeel(controller, &form);
        EXPECT_EQ(tree->property("treeListLook").toInt(), int(c.look)) << c.kind;
        EXPECT_EQ(tree->frameShape(), c.shape) << c.kind;
        EXPECT_EQ(tree->frameShadow(), c.shadow) << c.kind;
        // The tree gets only its own look, never the general lookAndFeelKind property.
        EXPECT_FALSE(tree->property("lookAndFeelKind").isValid()) << c.kind;
    }
}

// A given content style goes to the odd rows of views that have none; views keep their own, and with
// no style given every view stays as it was.
TEST(LookAndFeel, GridViewsKeepTheirOddRowsStyle)
{
    // Red stands for a view's own odd-row colour, blue for the colour handed to ApplyLookAndFeel.
    const QColor own(255, 0, 0), given(0, 0, 255);
    struct Case { std::optional<QColor> style; bool alternating; QColor odd; };
    // Four cases: no style with its own colour kept, no style with nothing changed, a given style
    // with its own colour still winning, and a given style filling in for a view with none.
    for (const Case& c : {Case{std::nullopt, true, own}, Case{std::nullopt, false, {}}, Case{given, true, own},
                          Case{given, false, given}}) {
        QWidget form;
        auto* view = add<QTableView>(&form, "view");
        if (c.alternating) {
            QPalette palette = view->palette();
            palette.setColor(QPalette::AlternateBase, own);
            view->setPalette(palette);
            view->setAlternatingRowColors(true);
        }
        // Read before the pass so the unstyled case can be checked as unchanged, whatever the
        // default AlternateBase is.
        const QColor before = view->palette().color(QPalette::AlternateBase);
        EditStyleController controller(lfOffice11);
        ApplyLookAndFeel(controller, &form, c.style);
        // A view ends up alternating if it already was or if a style was given; e.g. given style
        // and no own colour gives true with blue.
        const bool styled = c.alternating || c.style;
        EXPECT_EQ(view->alternatingRowColors(), styled) << c.alternating << bool(c.style);
        EXPECT_EQ(view->palette().color(QPalette::AlternateBase), styled ? c.odd : before)
            << c.alternating << bool(c.style);
    }
}

// What each kind of control shows under each kind of controller. The frames, tab bars and inner parts
// Qt builds into its controls are not the form's controls and keep their own look.
TEST(LookAndFeel, EachControlTakesTheSettingsOfItsGroup)
{
    using Read = std::function<QVariant(QWidget*)>;
    // Each reader turns one aspect of a widget into a QVariant, so every row compares the same
    // way; a missing property yields an invalid QVariant equal to `no`.
    auto prop = [](const char* name) { return Read([name](QWidget* w) { return w->property(name); }); };
    const Read hasSheet = [](QWidget* w) { return QVariant(!w->styleSheet().isEmpty()); };
    const Read gradient = [](QWidget* w) { return QVariant(w->styleSheet().contains("qlineargradient")); };
    // These static casts rely on the rows pairing them only with QFrame subclasses (table, panel)
    // or the group box.
    const Read shadow = [](QWidget* w) { return QVariant(int(static_cast<QFrame*>(w)->frameShadow())); };
    const Read shape = [](QWidget* w) { return QVariant(int(static_cast<QFrame*>(w)->frameShape())); };
    const Read flat = [](QWidget* w) { return QVariant(static_cast<QGroupBox*>(w)->isFlat()); };
    const Read isController = [](QWidget* w) { return QVariant(controllerOf(w) != nullptr); };
    const Read x = [](QWidget* w) { return QVariant(w->x()); };
    const QVariant no;   // the setting is not there
    // byKind holds the expected value for each of the four kinds, indexed by the kind's value.
    struct Case { const char* widget; const char* what; Read read; std::array<QVariant, 4> byKind; };
    const Case cases[] = {
        // kinds:                                         Flat,   Standard, UltraFlat, Office11
        {"tabs", "kind", prop("lookAndFeelKind"), {0, 1, 2, 3}},
        {"tabs", "gradient flag", prop("gradientTabs"), {false, false, false, true}},
        {"tabs", "gradient drawn", gradient, {false, false, false, true}},
        {"tabBar", "kind", prop("lookAndFeelKind"), {0, 1, 2, 3}},
        {"toolBar", "paints by kind", prop("useLookAndFeel"), {true, true, true, true}},
        {"toolBar", "gradient drawn", gradient, {false, false, false, true}},
        {"menuBar", "kind", prop("lookAndFeelKind"), {0, 1, 2, 3}},
        {"statusBar", "kind", prop("lookAndFeelKind"), {0, 1, 2, 3}},
        {"statusBar", "paints by kind", prop("useLookAndFeel"), {true, true, true, true}},
        {"radio", "kind", prop("lookAndFeelKind"), {0, 1, 2, 3}},
        {"radio", "transparent", prop("transparent"), {true, true, true, true}},
        {"table", "kind", prop("lookAndFeelKind"), {0, 1, 2, 3}},
        {"table", "frame shape", shape, {QFrame::Panel, QFrame::StyledPanel, QFrame::Box, QFrame::Box}},
        {"button", "kind", prop("lookAndFeelKind"), {0, 1, 2, 3}},
        {"button", "own drawing", hasSheet, {true, false, true, true}},
        {"button", "gradient drawn", gradient, {false, false, false, true}},
        {"check", "controller", isController, {true, true, true, true}},
        {"check", "transparent border", prop("transparentBorder"), {false, false, false, false}},
        {"check", "moved left", x, {47, 47, 47, 47}},
        {"label", "controller", isController, {true, true, true, true}},
        {"label", "transparent", prop("transparent"), {true, true, true, true}},
        {"group", "style kind", prop("styleLookAndFeelKind"), {0, 1, 0, 0}},
        {"group", "flat", flat, {true, false, true, true}},
        {"group", "3D flag", prop("ctl3D"), {no, no, no, no}},
        {"lineEdit", "single border", prop("singleBorder"), {true, true, true, true}},
        {"lineEdit", "own border", hasSheet, {true, false, true, true}},
        {"spin", "controller", isController, {true, true, true, true}},
        {"spin", "own border", hasSheet, {false, false, false, false}},   // Fusion keeps its arrows
        {"date", "single border", prop("singleBorder"), {true, true, true, true}},
        {"time", "single border", prop("singleBorder"), {true, true, true, true}},
        {"memo", "single border", prop("singleBorder"), {true, true, true, true}},
        {"combo", "own border", hasSheet, {false, false, false, false}},
        {"memo", "own border", hasSheet, {true, false, true, true}},
        {"panel", "3D flag", prop("ctl3D"), {false, true, false, false}},
        {"panel", "shadow", shadow, {QFrame::Plain, QFrame::Raised, QFrame::Plain, QFrame::Plain}},
        {"page", "3D flag", prop("ctl3D"), {false, true, false, false}},
        {"onPage", "kind", prop("lookAndFeelKind"), {0, 1, 2, 3}},
        {"scrolled", "kind", prop("lookAndFeelKind"), {0, 1, 2, 3}},
        {"dialogButton", "kind", prop("lookAndFeelKind"), {no, no, no, no}},
    };
    // A fresh form for each kind keeps changes such as the check box's 3-pixel move from piling up
    // across kinds.
    for (TcxLookAndFeelKind kind : {lfFlat, lfStandard, lfUltraFlat, lfOffice11}) {
        QWidget form;
        auto* tabs = add<QTabWidget>(&form, "tabs");
        // The page is made without a parent; addTab reparents it into the tab widget, so findChild
        // on the form still reaches it and its button.
        auto* page = add<QWidget>(nullptr, "page");
        tabs->addTab(page, "Datos");
        add<QPushButton>(page, "onPage");
        add<QTabBar>(&form, "tabBar");
        add<QToolBar>(&form, "toolBar");
        add<QMenuBar>(&form, "menuBar");
        add<QStatusBar>(&form, "statusBar");
        add<QRadioButton>(&form, "radio");
        add<QTableView>(&form, "table");
        add<QPushButton>(&form, "button");
        // Starts at 50, so every kind must leave it at 47.
        add<QCheckBox>(&form, "check")->move(50, 0);
        add<QLabel>(&form, "label");
        add<QGroupBox>(&form, "group");
        add<QLineEdit>(&form, "lineEdit");
        add<QSpinBox>(&form, "spin");
        add<QDateEdit>(&form, "date");
        add<QTimeEdit>(&form, "time");
        add<QTextEdit>(&form, "memo");
        add<QComboBox>(&form, "combo");
        auto* panel = add<QFrame>(&form, "panel");
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto* scroll = add<QScrollArea>(&form, "scroll");
        // setWidget reparents the button into the scroll area's viewport, giving a control reached
        // through the scroll area.
        scroll->setWidget(add<QPushButton>(nullptr, "scrolled"));
        // The dialog is a child of the form, yet its button is expected to stay without a kind
        // under every kind.
        auto* dialog = new QDialog(&form);
        add<QPushButton>(dialog, "dialogButton");

        EditStyleController controller(kind);
        ApplyLookAndFeel(controller, &form);
        for (const Case& c : cases) {
            // findChild searches recursively by object name; ASSERT ends the test if a name is
            // missing, before the null widget is read.
            auto* w = form.findChild<QWidget*>(c.widget);
            ASSERT_TRUE(w) << c.widget;
            EXPECT_EQ(c.read(w), c.byKind[kind]) << c.widget << " " << c.what << " under kind " << kind;
        }
        // Qt's inner parts of a control are not the form's controls.
        EXPECT_FALSE(tabs->findChild<QTabBar*>()->property("lookAndFeelKind").isValid()) << kind;
        // Likewise the line edit inside the spin box must not get the single border that
        // standalone line edits get.
        EXPECT_FALSE(form.findChild<QSpinBox*>("spin")->findChild<QLineEdit*>()->property("singleBorder").isValid());
    }
}

// Controls ask for "MS Sans Serif" at the size they had; tab widgets, bars and frames keep their font.
TEST(LookAndFeel, ControlsAskForTheStyleFont)
{
    QWidget form;
    auto* button = add<QPushButton>(&form, "button");
    auto* edit = add<QLineEdit>(&form, "edit");
    QFont big = edit->font();
    // A non-default pixel size, used to show that the family changes but the size does not.
    big.setPixelSize(15);
    edit->setFont(big);
    auto* toolBar = add<QToolBar>(&form, "toolBar");
    EditStyleController controller(lfStandard);
    ApplyLookAndFeel(controller, &form);
    EXPECT_EQ(button->font().family(), "MS Sans Serif");
    EXPECT_EQ(edit->font().family(), "MS Sans Serif");
    EXPECT_EQ(edit->font().pixelSize(), 15);
    // The toolbar is expected to keep its own font family.
    EXPECT_NE(toolBar->font().family(), "MS Sans Serif");
}

// Going back to Standard gives framed widgets back the shadow they had.
TEST(LookAndFeel, StandardBringsBackTheFrameShadow)
{
    QWidget form;
    auto* panel = add<QFrame>(&form, "panel");
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    EditStyleController controller(lfFlat);
    ApplyLookAndFeel(controller, &form);
    // Flat flattens the Sunken shadow to Plain.
    EXPECT_EQ(panel->frameShadow(), QFrame::Plain);
    controller.setKind(lfStandard);
    ApplyLookAndFeel(controller, &form);
    // After switching the same controller to Standard and applying again, the Sunken shadow from
    // before the first pass must return.
    EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
}

} // namespace
} // namespace kv::uikit
