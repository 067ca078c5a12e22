#pragma once
// The kit's galleries: each builds a window showing one control in the states a user meets. The
// gallery programs show them (`--shot FILE` saves a PNG); the tests under a virtual display check
// their pixels.

class QWidget;

namespace kv::uikit::gallery {

QWidget* buildPanelsGallery();        // panels, gradient title strips, the Office-11 colour set
QWidget* buildShortcutBarGallery();   // shortcut bars: tab looks, tab colour, scroll buttons
QWidget* buildShortcutListGallery();  // shortcut lists: large and small images, hot items, drop marker
QWidget* buildLookAndFeelGallery();   // one small form under each look-and-feel kind
QWidget* buildGridGallery();          // a data grid: sort marker, fixed column, unsorted title, bookmarked row

} // namespace kv::uikit::gallery
