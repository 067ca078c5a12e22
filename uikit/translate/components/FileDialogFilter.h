#pragma once
// The file-type filters of the kit's dialogs are written as "Description|mask;mask|Description|mask"
// (the filter builder's "Filtros (*.flt)|*.flt"). Qt's file dialog wants one name filter per type
// with its patterns in parentheses at the end; this converts at that edge.

#include <QStringList>

#include <string_view>

namespace kv {

// Each description and mask pair becomes one name filter: the description as written, followed by
// " (masks)" with blanks between the masks unless the description already ends with exactly those
// patterns in parentheses. A pair without a mask is dropped; an empty description shows the masks.
QStringList toQtNameFilters(std::string_view filter);

} // namespace kv
