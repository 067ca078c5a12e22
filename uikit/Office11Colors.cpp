/*
 * Builds the Office 11 colour set from the Active colours of a palette. A recipe table gives each
 * colour its two blend roles, their weight, and the single role to use instead. Refresh first
 * decides whether the soft scheme applies. It then writes each recipe's colour into the property
 * of the same name through the meta-object. Last, it fills each brush property with a solid brush
 * of its like-named colour, so brushes must always be derived after colours.
 */
#include "uikit/Office11Colors.h"

#include <QGuiApplication>
#include <QMetaProperty>


namespace kv::uikit {
namespace {

// How one colour of the set is made: `percent` of role `a` blended with the rest of role `b` when the
// scheme is available, the plain `fallback` role when it is not.
struct Recipe {
    // Must equal the name of a QColor property of TdxOffice11Colors, because Refresh finds the
    // field to write by this name.
    const char* name;
    // The role weighted by percent; a recipe with a equal to b and percent 100 simply copies that
    // role.
    QPalette::ColorRole a;
    QPalette::ColorRole b;
    // Weight of a in whole percent, between 0 and 100 in the table; b gets the remaining 100 -
    // percent.
    int percent;
    // Used on its own when SchemeAvailableFor rejects the palette, so dark and high-contrast
    // palettes keep their own colours.
    QPalette::ColorRole fallback;
};

// One entry for each QColor property declared in the header. Order does not matter because Refresh
// looks each one up by name. A new colour needs both a property and a row here.
const Recipe recipes[] = {
    {"Office11DockColor1", QPalette::Base, QPalette::Button, 30, QPalette::Button},
    {"Office11DockColor2", QPalette::Button, QPalette::Dark, 90, QPalette::Button},
    {"Office11ToolbarsColor1", QPalette::Base, QPalette::Button, 60, QPalette::Button},
    {"Office11ToolbarsColor2", QPalette::Button, QPalette::Dark, 85, QPalette::Button},
    {"Office11BarMarkColorsNormal1", QPalette::Base, QPalette::Button, 40, QPalette::Button},
    {"Office11BarMarkColorsSelected1", QPalette::Highlight, QPalette::Base, 30, QPalette::Highlight},
    {"Office11BarMarkColorsPressed1", QPalette::Highlight, QPalette::Base, 60, QPalette::Highlight},
    {"Office11BarMarkColorsNormal2", QPalette::Button, QPalette::Dark, 60, QPalette::Button},
    {"Office11BarMarkColorsSelected2", QPalette::Highlight, QPalette::Base, 50, QPalette::Highlight},
    {"Office11BarMarkColorsPressed2", QPalette::Highlight, QPalette::Base, 80, QPalette::Highlight},
    {"Office11BarBorderColors1", QPalette::Button, QPalette::Dark, 50, QPalette::Dark},
    {"Office11BarBorderColors2", QPalette::Dark, QPalette::Shadow, 80, QPalette::Shadow},
    {"Office11BarFingerColor1", QPalette::Dark, QPalette::Shadow, 70, QPalette::Dark},
    {"Office11BarFingerColor2", QPalette::Base, QPalette::Base, 100, QPalette::Light},
    {"Office11BarSeparatorColor1", QPalette::Button, QPalette::Dark, 40, QPalette::Dark},
    {"Office11BarSeparatorColor2", QPalette::Base, QPalette::Base, 100, QPalette::Light},
    {"Office11BarMarkArrowColor1", QPalette::Text, QPalette::Text, 100, QPalette::ButtonText},
    {"Office11BarMarkArrowColor2", QPalette::Base, QPalette::Base, 100, QPalette::Light},
    {"Office11BarFloatingBorderColor1", QPalette::Dark, QPalette::Shadow, 60, QPalette::Shadow},
    {"Office11BarFloatingBorderColor2", QPalette::Button, QPalette::Dark, 70, QPalette::Button},
    {"Office11BarFloatingBorderColor3", QPalette::Button, QPalette::Base, 70, QPalette::Button},
    {"Office11BarFloatingCaptionColor", QPalette::Dark, QPalette::Shadow, 60, QPalette::Highlight},
    {"Office11BarFloatingCaptionTextColor1", QPalette::Base, QPalette::Base, 100, QPalette::HighlightedText},
    {"Office11BarFloatingCaptionTextColor2", QPalette::Highlight, QPalette::Base, 30, QPalette::HighlightedText},
    {"Office11BarFloatingCaptionTextColor3", QPalette::Text, QPalette::Text, 100, QPalette::HighlightedText},
    {"Office11MenuColor", QPalette::Base, QPalette::Button, 85, QPalette::Window},
    {"Office11MenuDownedColor1", QPalette::Base, QPalette::Button, 50, QPalette::Button},
    {"Office11MenuDownedColor2", QPalette::Button, QPalette::Dark, 90, QPalette::Button},
    {"Office11MenuIndentColor1", QPalette::Base, QPalette::Button, 40, QPalette::Button},
    {"Office11MenuIndentColor2", QPalette::Button, QPalette::Dark, 80, QPalette::Button},
    {"Office11MenuNonRecentIndentColor1", QPalette::Button, QPalette::Dark, 90, QPalette::Mid},
    {"Office11MenuNonRecentIndentColor2", QPalette::Button, QPalette::Dark, 70, QPalette::Mid},
    {"Office11DropDownBorderColor1", QPalette::Dark, QPalette::Shadow, 60, QPalette::Shadow},
    {"Office11DropDownBorderColor2", QPalette::Button, QPalette::Dark, 50, QPalette::Dark},
    {"Office11ToolbarSelectedColor", QPalette::Highlight, QPalette::Base, 30, QPalette::Highlight},
    {"Office11SelectedBorderColor", QPalette::Highlight, QPalette::Shadow, 80, QPalette::Highlight},
    {"Office11SelectedColor1", QPalette::Highlight, QPalette::Base, 20, QPalette::Highlight},
    {"Office11SelectedColor2", QPalette::Highlight, QPalette::Base, 45, QPalette::Highlight},
    {"Office11SelectedDownColor1", QPalette::Highlight, QPalette::Base, 55, QPalette::Highlight},
    {"Office11SelectedDownColor2", QPalette::Highlight, QPalette::Base, 75, QPalette::Highlight},
    {"Office11OwnerControlDownedColor", QPalette::Highlight, QPalette::Base, 25, QPalette::Highlight},
    {"Office11DownedColor", QPalette::Highlight, QPalette::Base, 40, QPalette::Highlight},
    {"Office11DownedSelectedColor", QPalette::Highlight, QPalette::Base, 65, QPalette::Highlight},
    {"Office11DetachableColor", QPalette::Button, QPalette::Dark, 60, QPalette::Button},
    {"Office11DetachableSelectedColor", QPalette::Highlight, QPalette::Base, 40, QPalette::Highlight},
    {"Office11TextEnabledColor", QPalette::Text, QPalette::Text, 100, QPalette::WindowText},
    {"Office11TextDisabledColor", QPalette::Dark, QPalette::Dark, 100, QPalette::Dark},
    {"Office11StaticBorderColor", QPalette::Button, QPalette::Dark, 50, QPalette::Dark},
    {"Office11DateHeaderColor", QPalette::Button, QPalette::Base, 80, QPalette::Button},
    {"Office11InPlaceSubItemColor", QPalette::Button, QPalette::Base, 60, QPalette::Button},
    {"Office11InPlaceSubItemTextColor", QPalette::Text, QPalette::Text, 100, QPalette::ButtonText},
    {"Office11ControlBorderColor", QPalette::Dark, QPalette::Dark, 100, QPalette::Shadow},
    {"Office11GroupColor", QPalette::Button, QPalette::Base, 70, QPalette::Button},
    {"Office11DayNavigatorSelectedColor", QPalette::Highlight, QPalette::Base, 35, QPalette::Highlight},
    {"Office11OutlookBorderColor", QPalette::Dark, QPalette::Shadow, 70, QPalette::Shadow},
    {"Office11OutlookControlColor", QPalette::Button, QPalette::Base, 80, QPalette::Button},
    {"Office11GroupIndentColor", QPalette::Button, QPalette::Base, 90, QPalette::Button},
    {"Office11GroupRowTextColor", QPalette::Highlight, QPalette::Shadow, 70, QPalette::WindowText},
    {"Office11GroupRowSeparatorColor", QPalette::Highlight, QPalette::Base, 60, QPalette::Dark},
    {"Office11NavPaneBorder", QPalette::Dark, QPalette::Shadow, 70, QPalette::Shadow},
    {"Office11NavPaneGroupCaptionColor1", QPalette::Base, QPalette::Button, 60, QPalette::Button},
    {"Office11NavPaneGroupCaptionColor2", QPalette::Button, QPalette::Dark, 80, QPalette::Button},
    {"Office11NavPaneGroupCaptionHotColor1", QPalette::Highlight, QPalette::Base, 15, QPalette::Highlight},
    {"Office11NavPaneGroupCaptionHotColor2", QPalette::Highlight, QPalette::Base, 35, QPalette::Highlight},
    {"Office11NavPaneGroupCaptionPressedColor1", QPalette::Highlight, QPalette::Base, 40, QPalette::Highlight},
    {"Office11NavPaneGroupCaptionPressedColor2", QPalette::Highlight, QPalette::Base, 60, QPalette::Highlight},
    {"Office11NavPaneGroupCaptionPressedHotColor1", QPalette::Highlight, QPalette::Base, 55, QPalette::Highlight},
    {"Office11NavPaneGroupCaptionPressedHotColor2", QPalette::Highlight, QPalette::Base, 75, QPalette::Highlight},
    {"Office11NavPaneHeaderColor1", QPalette::Highlight, QPalette::Highlight, 100, QPalette::Highlight},
    {"Office11NavPaneHeaderColor2", QPalette::Highlight, QPalette::Shadow, 50, QPalette::Highlight},
    {"Office11NavPaneHeaderFontColor", QPalette::Base, QPalette::Base, 100, QPalette::HighlightedText},
    {"Office11NavPaneSplitterColor1", QPalette::Highlight, QPalette::Shadow, 80, QPalette::Dark},
    {"Office11NavPaneSplitterColor2", QPalette::Highlight, QPalette::Shadow, 40, QPalette::Shadow},
    {"Office11ExpandButtonColor1", QPalette::Highlight, QPalette::Base, 50, QPalette::Button},
    {"Office11ExpandButtonColor2", QPalette::Highlight, QPalette::Shadow, 70, QPalette::Dark},
};

// Mixes red, green and blue separately; the result is opaque whatever the alpha of a and b.
QColor blend(const QColor& a, const QColor& b, int percent)
{
    // Adding 50 before the integer division rounds to the nearest value: x=255, y=212 at 30 gives
    // (7650 + 14840 + 50) / 100 = 225. At 100 the result is exactly x, at 0 exactly y.
    auto channel = [percent](int x, int y) { return (x * percent + y * (100 - percent) + 50) / 100; };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// Qt's weighted grey level of the colour, 0 to 255, used here only to compare a window with its
// text.
int lightness(const QColor& color) { return qGray(color.rgb()); }

QPalette applicationPalette()
{
    // Without an application object there is no application palette to read, so a
    // default-constructed QPalette is used instead.
    return QGuiApplication::instance() != nullptr ? QGuiApplication::palette() : QPalette();
}

} // namespace

// Delegates so that both constructors derive the set through the same Refresh.
TdxOffice11Colors::TdxOffice11Colors() : TdxOffice11Colors(applicationPalette()) {}

TdxOffice11Colors::TdxOffice11Colors(const QPalette& palette)
{
    // The fields hold default colours until this runs; afterwards every property holds a value
    // derived from palette.
    Refresh(palette);
}

bool TdxOffice11Colors::SchemeAvailableFor(const QPalette& palette)
{
    // Only the Active colour group is read, here and in Refresh, so inactive and disabled colours
    // never affect the set.
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor face = palette.color(QPalette::Active, QPalette::Button);
    // A window darker than its text counts as dark; equal lightness does not, and a white window
    // with black text passes.
    const bool dark = lightness(window) < lightness(text);
    // Compares packed RGB values, so only an exactly black or exactly white button face counts; a
    // near-black face still allows the scheme.
    const bool highContrast = face.rgb() == qRgb(0, 0, 0) || face.rgb() == qRgb(255, 255, 255);
    return !dark && !highContrast;
}

void TdxOffice11Colors::Refresh(const QPalette& palette)
{
    // Stored first because the loop below picks blend or fallback from it, and SchemeAvailable
    // reports it afterwards.
    schemeAvailable_ = SchemeAvailableFor(palette);
    const QMetaObject& meta = staticMetaObject;
    // Every role comes from the Active group of the palette passed in, not from the application
    // palette.
    auto role = [&](QPalette::ColorRole r) { return palette.color(QPalette::Active, r); };
    for (const Recipe& recipe : recipes) {
        const QColor color = schemeAvailable_ ? blend(role(recipe.a), role(recipe.b), recipe.percent)
                                              : role(recipe.fallback);
        // Writes the field by property name through the gadget's meta-object, so the recipe name
        // has to match a declared property.
        meta.property(meta.indexOfProperty(recipe.name)).writeOnGadget(this, color);
    }
    // Each brush is the solid brush of the colour of the same name.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty brush = meta.property(i);
        if (brush.metaType() != QMetaType::fromType<QBrush>()) continue;
        // Maps a brush name to its colour, for example Office11DropDownBorderBrush1 to
        // Office11DropDownBorderColor1, so every brush needs a colour whose name differs only
        // there.
        const QByteArray colorName = QByteArray(brush.name()).replace("Brush", "Color");
        // Reads the colour the first loop just wrote, which is why colours must be derived before
        // brushes.
        const QVariant color = meta.property(meta.indexOfProperty(colorName.constData())).readOnGadget(this);
        brush.writeOnGadget(this, QBrush(color.value<QColor>()));
    }
}

} // namespace kv::uikit
