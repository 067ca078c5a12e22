/*
 * Declares a value type that holds every Office 11 colour and brush as a public field. It exposes
 * each field through a gadget property of the same name. These properties let Refresh fill the
 * fields by name from its recipe table, instead of one assignment per field. Each brush property
 * pairs with a colour property whose name has Color in place of Brush. After a Refresh, each brush
 * is a solid copy of that colour.
 */
#pragma once
// A snapshot of the Office 11 colour set, taken from a palette when created and again only when
// Refresh runs, so that forms can copy its colours (the navigation-pane header colours into a
// gradient panel, for example). The set is derived from the palette: soft blends of the face,
// window and selection colours where the scheme is available, the plain palette colours where it is
// not (a dark or high-contrast palette, where blends would lose contrast).

#include <QBrush>
#include <QColor>
#include <QMetaType>
#include <QPalette>

namespace kv::uikit {

// A plain value type whose colours and brushes are public fields. Callers may read or overwrite
// them, and each Refresh overwrites every one of them from a new palette.
class TdxOffice11Colors {
    // Gives the class a staticMetaObject without deriving from QObject. Refresh needs it to look
    // properties up by name and to read and write them on a plain instance.
    Q_GADGET
    Q_PROPERTY(QColor Office11DockColor1 MEMBER Office11DockColor1)
    Q_PROPERTY(QColor Office11DockColor2 MEMBER Office11DockColor2)
    Q_PROPERTY(QColor Office11ToolbarsColor1 MEMBER Office11ToolbarsColor1)
    Q_PROPERTY(QColor Office11ToolbarsColor2 MEMBER Office11ToolbarsColor2)
    Q_PROPERTY(QColor Office11BarMarkColorsNormal1 MEMBER Office11BarMarkColorsNormal1)
    Q_PROPERTY(QColor Office11BarMarkColorsSelected1 MEMBER Office11BarMarkColorsSelected1)
    Q_PROPERTY(QColor Office11BarMarkColorsPressed1 MEMBER Office11BarMarkColorsPressed1)
    Q_PROPERTY(QColor Office11BarMarkColorsNormal2 MEMBER Office11BarMarkColorsNormal2)
    Q_PROPERTY(QColor Office11BarMarkColorsSelected2 MEMBER Office11BarMarkColorsSelected2)
    Q_PROPERTY(QColor Office11BarMarkColorsPressed2 MEMBER Office11BarMarkColorsPressed2)
    Q_PROPERTY(QColor Office11BarBorderColors1 MEMBER Office11BarBorderColors1)
    Q_PROPERTY(QColor Office11BarBorderColors2 MEMBER Office11BarBorderColors2)
    Q_PROPERTY(QColor Office11BarFingerColor1 MEMBER Office11BarFingerColor1)
    Q_PROPERTY(QColor Office11BarFingerColor2 MEMBER Office11BarFingerColor2)
    Q_PROPERTY(QColor Office11BarSeparatorColor1 MEMBER Office11BarSeparatorColor1)
    Q_PROPERTY(QColor Office11BarSeparatorColor2 MEMBER Office11BarSeparatorColor2)
    Q_PROPERTY(QColor Office11BarMarkArrowColor1 MEMBER Office11BarMarkArrowColor1)
    Q_PROPERTY(QColor Office11BarMarkArrowColor2 MEMBER Office11BarMarkArrowColor2)
    Q_PROPERTY(QColor Office11BarFloatingBorderColor1 MEMBER Office11BarFloatingBorderColor1)
    Q_PROPERTY(QColor Office11BarFloatingBorderColor2 MEMBER Office11BarFloatingBorderColor2)
    Q_PROPERTY(QColor Office11BarFloatingBorderColor3 MEMBER Office11BarFloatingBorderColor3)
    Q_PROPERTY(QColor Office11BarFloatingCaptionColor MEMBER Office11BarFloatingCaptionColor)
    Q_PROPERTY(QColor Office11BarFloatingCaptionTextColor1 MEMBER Office11BarFloatingCaptionTextColor1)
    Q_PROPERTY(QColor Office11BarFloatingCaptionTextColor2 MEMBER Office11BarFloatingCaptionTextColor2)
    Q_PROPERTY(QColor Office11BarFloatingCaptionTextColor3 MEMBER Office11BarFloatingCaptionTextColor3)
    Q_PROPERTY(QColor Office11MenuColor MEMBER Office11MenuColor)
    Q_PROPERTY(QColor Office11MenuDownedColor1 MEMBER Office11MenuDownedColor1)
    Q_PROPERTY(QColor Office11MenuDownedColor2 MEMBER Office11MenuDownedColor2)
    Q_PROPERTY(QColor Office11MenuIndentColor1 MEMBER Office11MenuIndentColor1)
    Q_PROPERTY(QColor Office11MenuIndentColor2 MEMBER Office11MenuIndentColor2)
    Q_PROPERTY(QColor Office11MenuNonRecentIndentColor1 MEMBER Office11MenuNonRecentIndentColor1)
    Q_PROPERTY(QColor Office11MenuNonRecentIndentColor2 MEMBER Office11MenuNonRecentIndentColor2)
    Q_PROPERTY(QColor Office11DropDownBorderColor1 MEMBER Office11DropDownBorderColor1)
    Q_PROPERTY(QColor Office11DropDownBorderColor2 MEMBER Office11DropDownBorderColor2)
    Q_PROPERTY(QColor Office11ToolbarSelectedColor MEMBER Office11ToolbarSelectedColor)
    Q_PROPERTY(QColor Office11SelectedBorderColor MEMBER Office11SelectedBorderColor)
    Q_PROPERTY(QColor Office11SelectedColor1 MEMBER Office11SelectedColor1)
    Q_PROPERTY(QColor Office11SelectedColor2 MEMBER Office11SelectedColor2)
    Q_PROPERTY(QColor Office11SelectedDownColor1 MEMBER Office11SelectedDownColor1)
    Q_PROPERTY(QColor Office11SelectedDownColor2 MEMBER Office11SelectedDownColor2)
    Q_PROPERTY(QColor Office11OwnerControlDownedColor MEMBER Office11OwnerControlDownedColor)
    Q_PROPERTY(QColor Office11DownedColor MEMBER Office11DownedColor)
    Q_PROPERTY(QColor Office11DownedSelectedColor MEMBER Office11DownedSelectedColor)
    Q_PROPERTY(QColor Office11DetachableColor MEMBER Office11DetachableColor)
    Q_PROPERTY(QColor Office11DetachableSelectedColor MEMBER Office11DetachableSelectedColor)
    Q_PROPERTY(QColor Office11TextEnabledColor MEMBER Office11TextEnabledColor)
    Q_PROPERTY(QColor Office11TextDisabledColor MEMBER Office11TextDisabledColor)
    Q_PROPERTY(QColor Office11StaticBorderColor MEMBER Office11StaticBorderColor)
    Q_PROPERTY(QColor Office11DateHeaderColor MEMBER Office11DateHeaderColor)
    Q_PROPERTY(QColor Office11InPlaceSubItemColor MEMBER Office11InPlaceSubItemColor)
    Q_PROPERTY(QColor Office11InPlaceSubItemTextColor MEMBER Office11InPlaceSubItemTextColor)
    Q_PROPERTY(QColor Office11ControlBorderColor MEMBER Office11ControlBorderColor)
    Q_PROPERTY(QColor Office11GroupColor MEMBER Office11GroupColor)
    Q_PROPERTY(QColor Office11DayNavigatorSelectedColor MEMBER Office11DayNavigatorSelectedColor)
    Q_PROPERTY(QColor Office11OutlookBorderColor MEMBER Office11OutlookBorderColor)
    Q_PROPERTY(QColor Office11OutlookControlColor MEMBER Office11OutlookControlColor)
    Q_PROPERTY(QColor Office11GroupIndentColor MEMBER Office11GroupIndentColor)
    Q_PROPERTY(QColor Office11GroupRowTextColor MEMBER Office11GroupRowTextColor)
    Q_PROPERTY(QColor Office11GroupRowSeparatorColor MEMBER Office11GroupRowSeparatorColor)
    Q_PROPERTY(QColor Office11NavPaneBorder MEMBER Office11NavPaneBorder)
    Q_PROPERTY(QColor Office11NavPaneGroupCaptionColor1 MEMBER Office11NavPaneGroupCaptionColor1)
    Q_PROPERTY(QColor Office11NavPaneGroupCaptionColor2 MEMBER Office11NavPaneGroupCaptionColor2)
    Q_PROPERTY(QColor Office11NavPaneGroupCaptionHotColor1 MEMBER Office11NavPaneGroupCaptionHotColor1)
    Q_PROPERTY(QColor Office11NavPaneGroupCaptionHotColor2 MEMBER Office11NavPaneGroupCaptionHotColor2)
    Q_PROPERTY(QColor Office11NavPaneGroupCaptionPressedColor1 MEMBER Office11NavPaneGroupCaptionPressedColor1)
    Q_PROPERTY(QColor Office11NavPaneGroupCaptionPressedColor2 MEMBER Office11NavPaneGroupCaptionPressedColor2)
    Q_PROPERTY(QColor Office11NavPaneGroupCaptionPressedHotColor1 MEMBER Office11NavPaneGroupCaptionPressedHotColor1)
    Q_PROPERTY(QColor Office11NavPaneGroupCaptionPressedHotColor2 MEMBER Office11NavPaneGroupCaptionPressedHotColor2)
    Q_PROPERTY(QColor Office11NavPaneHeaderColor1 MEMBER Office11NavPaneHeaderColor1)
    Q_PROPERTY(QColor Office11NavPaneHeaderColor2 MEMBER Office11NavPaneHeaderColor2)
    Q_PROPERTY(QColor Office11NavPaneHeaderFontColor MEMBER Office11NavPaneHeaderFontColor)
    Q_PROPERTY(QColor Office11NavPaneSplitterColor1 MEMBER Office11NavPaneSplitterColor1)
    Q_PROPERTY(QColor Office11NavPaneSplitterColor2 MEMBER Office11NavPaneSplitterColor2)
    Q_PROPERTY(QColor Office11ExpandButtonColor1 MEMBER Office11ExpandButtonColor1)
    Q_PROPERTY(QColor Office11ExpandButtonColor2 MEMBER Office11ExpandButtonColor2)
    Q_PROPERTY(QBrush Office11BarFingerBrush1 MEMBER Office11BarFingerBrush1)
    Q_PROPERTY(QBrush Office11BarFingerBrush2 MEMBER Office11BarFingerBrush2)
    Q_PROPERTY(QBrush Office11BarSeparatorBrush1 MEMBER Office11BarSeparatorBrush1)
    Q_PROPERTY(QBrush Office11BarSeparatorBrush2 MEMBER Office11BarSeparatorBrush2)
    Q_PROPERTY(QBrush Office11MenuBrush MEMBER Office11MenuBrush)
    Q_PROPERTY(QBrush Office11SelectedBorderBrush MEMBER Office11SelectedBorderBrush)
    Q_PROPERTY(QBrush Office11ToolbarSelectedBrush MEMBER Office11ToolbarSelectedBrush)
    Q_PROPERTY(QBrush Office11OwnerControlDownedBrush MEMBER Office11OwnerControlDownedBrush)
    Q_PROPERTY(QBrush Office11DownedBrush MEMBER Office11DownedBrush)
    Q_PROPERTY(QBrush Office11DownedSelectedBrush MEMBER Office11DownedSelectedBrush)
    Q_PROPERTY(QBrush Office11DropDownBorderBrush1 MEMBER Office11DropDownBorderBrush1)
    Q_PROPERTY(QBrush Office11DropDownBorderBrush2 MEMBER Office11DropDownBorderBrush2)
    Q_PROPERTY(QBrush Office11DetachableBrush MEMBER Office11DetachableBrush)
    Q_PROPERTY(QBrush Office11DetachableSelectedBrush MEMBER Office11DetachableSelectedBrush)
    Q_PROPERTY(QBrush Office11StaticBorderBrush MEMBER Office11StaticBorderBrush)
    Q_PROPERTY(QBrush Office11InPlaceSubItemBrush MEMBER Office11InPlaceSubItemBrush)
public:
    // Reads QGuiApplication's palette when an application object exists, else a default QPalette.
    // Later palette changes are picked up only when Refresh is called again.
    TdxOffice11Colors();                                // a snapshot of the application palette
    // Explicit, so a QPalette never silently converts into a colour set; the palette is only read
    // and is not stored.
    explicit TdxOffice11Colors(const QPalette& palette);

    // Derives every colour and brush again from `palette`.
    void Refresh(const QPalette& palette);
    // Whether the soft Office 11 scheme applies to the palette of the last snapshot.
    bool SchemeAvailable() const { return schemeAvailable_; }

    // False for a dark palette (window darker than its text) and a high-contrast one (a pure black or
    // white button face).
    static bool SchemeAvailableFor(const QPalette& palette);

    // Dock and toolbar pairs: Color1 blends Base into Button (30 and 60 percent), Color2 blends
    // Button toward Dark (90 and 85 percent), and all four fall back to Button.
    QColor Office11DockColor1;
    QColor Office11DockColor2;
    QColor Office11ToolbarsColor1;
    QColor Office11ToolbarsColor2;
    // Bar mark colours: the Normal ones blend around Button. Selected and Pressed mix Highlight
    // with Base, Pressed taking more Highlight (60 and 80 percent against 30 and 50).
    QColor Office11BarMarkColorsNormal1;
    QColor Office11BarMarkColorsSelected1;
    QColor Office11BarMarkColorsPressed1;
    QColor Office11BarMarkColorsNormal2;
    QColor Office11BarMarkColorsSelected2;
    QColor Office11BarMarkColorsPressed2;
    QColor Office11BarBorderColors1;
    QColor Office11BarBorderColors2;
    // Also copied into Office11BarFingerBrush1 by Refresh, like every colour that has a brush of
    // the matching name.
    QColor Office11BarFingerColor1;
    // Base at full weight under the scheme, Light otherwise; Office11BarSeparatorColor2 and
    // Office11BarMarkArrowColor2 use the same recipe.
    QColor Office11BarFingerColor2;
    QColor Office11BarSeparatorColor1;
    QColor Office11BarSeparatorColor2;
    QColor Office11BarMarkArrowColor1;
    QColor Office11BarMarkArrowColor2;
    // Floating bar borders: 1 mixes 60% Dark with Shadow and falls back to Shadow. 2 and 3 blend
    // Button toward Dark and toward Base at 70 percent, falling back to Button.
    QColor Office11BarFloatingBorderColor1;
    QColor Office11BarFloatingBorderColor2;
    QColor Office11BarFloatingBorderColor3;
    QColor Office11BarFloatingCaptionColor;
    QColor Office11BarFloatingCaptionTextColor1;
    QColor Office11BarFloatingCaptionTextColor2;
    QColor Office11BarFloatingCaptionTextColor3;
    // Under the scheme 85% Base over Button; otherwise Window rather than Button.
    // Office11MenuBrush is its solid brush.
    QColor Office11MenuColor;
    QColor Office11MenuDownedColor1;
    QColor Office11MenuDownedColor2;
    QColor Office11MenuIndentColor1;
    QColor Office11MenuIndentColor2;
    // Both non-recent indent colours fall back to Mid, the only recipes in the table that use that
    // role.
    QColor Office11MenuNonRecentIndentColor1;
    QColor Office11MenuNonRecentIndentColor2;
    QColor Office11DropDownBorderColor1;
    QColor Office11DropDownBorderColor2;
    QColor Office11ToolbarSelectedColor;
    // 80% Highlight with Shadow, making a border darker than the selected fills, which blend
    // Highlight toward Base instead.
    QColor Office11SelectedBorderColor;
    QColor Office11SelectedColor1;
    QColor Office11SelectedColor2;
    QColor Office11SelectedDownColor1;
    QColor Office11SelectedDownColor2;
    QColor Office11OwnerControlDownedColor;
    QColor Office11DownedColor;
    QColor Office11DownedSelectedColor;
    QColor Office11DetachableColor;
    QColor Office11DetachableSelectedColor;
    // Text under the scheme, WindowText otherwise; Office11TextDisabledColor is Dark in both
    // cases.
    QColor Office11TextEnabledColor;
    QColor Office11TextDisabledColor;
    QColor Office11StaticBorderColor;
    QColor Office11DateHeaderColor;
    QColor Office11InPlaceSubItemColor;
    QColor Office11InPlaceSubItemTextColor;
    // Dark under the scheme, Shadow otherwise.
    QColor Office11ControlBorderColor;
    QColor Office11GroupColor;
    QColor Office11DayNavigatorSelectedColor;
    QColor Office11OutlookBorderColor;
    QColor Office11OutlookControlColor;
    QColor Office11GroupIndentColor;
    // 70% Highlight with Shadow under the scheme, WindowText otherwise, so group row text is
    // tinted by the selection colour only when the scheme applies.
    QColor Office11GroupRowTextColor;
    QColor Office11GroupRowSeparatorColor;
    // Same recipe as Office11OutlookBorderColor: 70% Dark with Shadow, or plain Shadow.
    QColor Office11NavPaneBorder;
    QColor Office11NavPaneGroupCaptionColor1;
    QColor Office11NavPaneGroupCaptionColor2;
    QColor Office11NavPaneGroupCaptionHotColor1;
    QColor Office11NavPaneGroupCaptionHotColor2;
    QColor Office11NavPaneGroupCaptionPressedColor1;
    QColor Office11NavPaneGroupCaptionPressedColor2;
    QColor Office11NavPaneGroupCaptionPressedHotColor1;
    QColor Office11NavPaneGroupCaptionPressedHotColor2;
    // Highlight whether or not the scheme applies. Office11NavPaneHeaderColor2 darkens it with 50%
    // Shadow, so without the scheme both are plain Highlight.
    QColor Office11NavPaneHeaderColor1;
    QColor Office11NavPaneHeaderColor2;
    // Base under the scheme, HighlightedText otherwise, for text drawn over the header colours
    // above.
    QColor Office11NavPaneHeaderFontColor;
    QColor Office11NavPaneSplitterColor1;
    QColor Office11NavPaneSplitterColor2;
    // 50% Highlight over Base, or Button; Office11ExpandButtonColor2 is 70% Highlight with Shadow,
    // or Dark.
    QColor Office11ExpandButtonColor1;
    QColor Office11ExpandButtonColor2;

    // Solid brushes, one per colour named with Color in place of Brush. Refresh sets them after
    // the colours, so a colour field changed by hand does not reach its brush until the next
    // Refresh.
    QBrush Office11BarFingerBrush1;
    QBrush Office11BarFingerBrush2;
    QBrush Office11BarSeparatorBrush1;
    QBrush Office11BarSeparatorBrush2;
    // Takes its colour from Office11MenuColor; the name mapping replaces Brush wherever it occurs
    // in the name, not only at the end.
    QBrush Office11MenuBrush;
    QBrush Office11SelectedBorderBrush;
    QBrush Office11ToolbarSelectedBrush;
    QBrush Office11OwnerControlDownedBrush;
    QBrush Office11DownedBrush;
    QBrush Office11DownedSelectedBrush;
    QBrush Office11DropDownBorderBrush1;
    QBrush Office11DropDownBorderBrush2;
    QBrush Office11DetachableBrush;
    QBrush Office11DetachableSelectedBrush;
    QBrush Office11StaticBorderBrush;
    // Its colour, Office11InPlaceSubItemColor, is Button blended 60% with Base, or plain Button.
    QBrush Office11InPlaceSubItemBrush;

private:
    // False only until the first Refresh, which both declared constructors run. It then records
    // SchemeAvailableFor of the palette passed in.
    bool schemeAvailable_ = false;
};

} // namespace kv::uikit
