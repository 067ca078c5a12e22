#pragma once
// Makes every control of a window follow one style controller: the same look-and-feel kind, a single
// border on edits, transparency where it suits, and the font family "MS Sans Serif" (the family is
// requested; the machine may draw it with another face).
//
// The settings each control gets are kept on it as properties, so that the rest of the kit (and a
// test) can read them; the kinds themselves are drawn by Fusion and a few style sheets:
//   lookAndFeelKind (int)       tab widgets and bars, tool bars and menu bars, status bars, radio
//                               buttons, table views, push buttons
//   gradientTabs (bool)         tab widgets and bars: on for lfOffice11
//   useLookAndFeel (bool)       tool bars, menu bars and status bars paint by the kind
//   transparent (bool)          radio buttons, check boxes, labels, group boxes (no filled background)
//   transparentBorder (bool)    check boxes and labels: false
//   styleController (QObject*)  check boxes, labels and edits: the controller they follow
//   styleLookAndFeelKind (int)  group boxes: lfStandard under a Standard controller, else lfFlat
//   treeListLook (int)          tree views: a TreeListLook, by the kind's ordinal
//   singleBorder (bool)         edits, spin boxes, date and time edits, text edits, combo boxes
//   ctl3D (bool)                any other widget: on exactly under a Standard controller
// Table views keep the content style of their odd rows as alternating row colours, the colour in
// their palette's AlternateBase.

#include "uikit/ClientStyle.h"
#include "uikit/EditStyleController.h"

#include <QColor>

#include <optional>

class QWidget;

namespace kv::uikit {

// The tree view's own three looks, in their stored order.
enum class TreeListLook { Standard = 0, Flat = 1, UltraFlat = 2 };

// The kind to use now: an lfOffice11 controller becomes lfStandard when the application's palette
// has no Office 11 colours.
TcxLookAndFeelKind AdjustLookAndFeelKind(EditStyleController& controller);

// Applies the controller's look to the controls under `owner`, in child order. A Frame's controls are
// reached through the frame, once; Qt's own inner parts of a control (a spin box's edit, a view's
// scroll bars) and other windows are not the owner's controls. When `contentStyle` is given, table
// views without an odd-rows style get it.
void ApplyLookAndFeel(EditStyleController& controller, QWidget* owner,
                      std::optional<QColor> contentStyle = std::nullopt);

} // namespace kv::uikit
