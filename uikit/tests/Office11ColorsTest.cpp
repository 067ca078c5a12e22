/*
 * Reads the Office 11 colour set through Qt's meta-object system, by property name on a gadget,
 * and checks it from four sides. The tests cover the property order and types, the blended scheme
 * from a light palette, and the fallback to plain palette roles. They also check that the set
 * stays a snapshot until Refresh. A helper reads any property as a colour, and a dark palette
 * stands for one without a scheme. The last test changes the application palette and puts the
 * saved one back at its end.
 */
#include "uikit/Office11Colors.h"

#include <QApplication>
#include <QMetaProperty>
#include <QStyle>

#include <gtest/gtest.h>

#include <utility>

namespace kv::uikit {
namespace {

// Reads a named property without knowing its type. A QBrush property yields its brush colour, so
// colour and brush properties compare the same way against a QColor.
QColor property(const TdxOffice11Colors& colors, const char* name)
{
    const QMetaObject& meta = TdxOffice11Colors::staticMetaObject;
    const QVariant value = meta.property(meta.indexOfProperty(name)).readOnGadget(&colors);
    return value.metaType() == QMetaType::fromType<QBrush>() ? value.value<QBrush>().color() : value.value<QColor>();
}

// Sets seven roles explicitly, among them each role the fallback test compares: Highlight, Window,
// WindowText, Shadow and Button. Roles not listed keep QPalette's defaults.
QPalette darkPalette()
{
    QPalette palette;
    for (auto [role, color] : {std::pair{QPalette::Window, QColor(53, 53, 53)}, {QPalette::WindowText, QColor(Qt::white)},
                               {QPalette::Button, QColor(53, 53, 53)}, {QPalette::Base, QColor(42, 42, 42)},
                               {QPalette::Text, QColor(Qt::white)}, {QPalette::Highlight, QColor(42, 130, 218)},
                               {QPalette::Shadow, QColor(20, 20, 20)}})
        palette.setColor(role, color);
    return palette;
}

// Forms and the look reach the set by property name: 75 colours, then 16 brushes, in this order.
TEST(TdxOffice11Colors, PublishesColoursThenBrushesInOrder)
{
    const QMetaObject& meta = TdxOffice11Colors::staticMetaObject;
    // propertyOffset skips properties of any base meta-object, so index 0 below is the set's first
    // own property.
    const int first = meta.propertyOffset();
    ASSERT_EQ(meta.propertyCount() - first, 91);
    struct Case { int index; const char* name; };
    for (const Case& c : {Case{0, "Office11DockColor1"}, Case{1, "Office11DockColor2"},
                          Case{10, "Office11BarBorderColors1"}, Case{60, "Office11NavPaneGroupCaptionColor1"},
                          Case{68, "Office11NavPaneHeaderColor1"}, Case{69, "Office11NavPaneHeaderColor2"},
                          Case{74, "Office11ExpandButtonColor2"}, Case{75, "Office11BarFingerBrush1"},
                          Case{79, "Office11MenuBrush"}, Case{90, "Office11InPlaceSubItemBrush"}})
        EXPECT_STREQ(meta.property(first + c.index).name(), c.name) << c.index;
    for (int i = 0; i < 91; ++i) {
        // Indexes 0 to 74 must be colours and 75 to 90 brushes, the 75 plus 16 split.
        const QMetaType expected = i < 75 ? QMetaType::fromType<QColor>() : QMetaType::fromType<QBrush>();
        EXPECT_EQ(meta.property(first + i).metaType(), expected) << meta.property(first + i).name();
        // Writable as well as readable, so a value can be assigned by name too.
        EXPECT_TRUE(meta.property(first + i).isWritable()) << meta.property(first + i).name();
    }
}

// On the standard light palette the scheme applies: soft blends of the face, window and selection
// colours, every colour and brush set, each brush in the colour of the same name.
TEST(TdxOffice11Colors, DerivesTheSchemeFromALightPalette)
{
    const TdxOffice11Colors colors(QApplication::style()->standardPalette());
    // Guards the blended values below, which only hold when the scheme applies.
    ASSERT_TRUE(colors.SchemeAvailable());
    struct Case { const char* name; QColor expected; };
    for (const Case& c : {Case{"Office11NavPaneHeaderColor1", QColor(48, 140, 198)},
                          Case{"Office11NavPaneHeaderColor2", QColor(83, 129, 158)},
                          Case{"Office11SelectedColor1", QColor(214, 232, 244)},
                          Case{"Office11MenuColor", QColor(253, 253, 253)},
                          Case{"Office11ToolbarsColor2", QColor(227, 227, 227)},
                          Case{"Office11MenuBrush", QColor(253, 253, 253)}})
        EXPECT_EQ(property(colors, c.name), c.expected) << c.name;

    const QMetaObject& meta = TdxOffice11Colors::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QVariant value = meta.property(i).readOnGadget(&colors);
        // A brush counts as set only with a solid pattern, and a colour only when valid. A default
        // QBrush has no pattern, so an unassigned brush fails here.
        const bool set = value.metaType() == QMetaType::fromType<QBrush>()
                             ? value.value<QBrush>().style() == Qt::SolidPattern
                             : value.value<QColor>().isValid();
        EXPECT_TRUE(set) << meta.property(i).name();
        if (value.metaType() != QMetaType::fromType<QBrush>()) continue;
        // Pairs each brush with its colour by swapping the word, e.g. Office11MenuBrush with
        // Office11MenuColor.
        const QByteArray colorName = QByteArray(meta.property(i).name()).replace("Brush", "Color");
        EXPECT_EQ(value.value<QBrush>().color(), property(colors, colorName.constData())) << meta.property(i).name();
    }
}

// A dark or high-contrast palette has no Office 11 scheme: the set falls back to the plain palette
// colours, so text and borders keep their contrast.
TEST(TdxOffice11Colors, FallsBackToThePaletteWithoutAScheme)
{
    // White window and button with black text must be refused, while the style's standard palette
    // must pass.
    QPalette highContrast;
    highContrast.setColor(QPalette::Window, Qt::white);
    highContrast.setColor(QPalette::WindowText, Qt::black);
    highContrast.setColor(QPalette::Button, Qt::white);
    EXPECT_FALSE(TdxOffice11Colors::SchemeAvailableFor(highContrast));
    EXPECT_TRUE(TdxOffice11Colors::SchemeAvailableFor(QApplication::style()->standardPalette()));

    const QPalette dark = darkPalette();
    const TdxOffice11Colors colors(dark);
    EXPECT_FALSE(colors.SchemeAvailable());
    struct Case { const char* name; QPalette::ColorRole role; };
    // Each fallback is compared with the role's colour in the Active group of the dark palette.
    for (const Case& c : {Case{"Office11NavPaneHeaderColor1", QPalette::Highlight},
                          Case{"Office11MenuColor", QPalette::Window},
                          Case{"Office11TextEnabledColor", QPalette::WindowText},
                          Case{"Office11ControlBorderColor", QPalette::Shadow},
                          Case{"Office11DockColor1", QPalette::Button}})
        EXPECT_EQ(property(colors, c.name), dark.color(QPalette::Active, c.role)) << c.name;
}

// The set is a snapshot: a later palette change reaches it only through Refresh.
TEST(TdxOffice11Colors, KeepsTheSnapshotUntilRefreshed)
{
    const QPalette saved = QApplication::palette();
    TdxOffice11Colors colors;
    // Read while the saved application palette is still in force.
    const QColor before = colors.Office11MenuColor;
    QApplication::setPalette(darkPalette());
    EXPECT_EQ(colors.Office11MenuColor, before);
    // After Refresh the menu colour takes the dark palette's Window colour, 53, 53, 53, and the
    // scheme is gone.
    colors.Refresh(QApplication::palette());
    EXPECT_EQ(colors.Office11MenuColor, QColor(53, 53, 53));
    EXPECT_FALSE(colors.SchemeAvailable());
    // Restores the application palette so tests that run after this one start from the saved
    // palette.
    QApplication::setPalette(saved);
}

} // namespace
} // namespace kv::uikit
