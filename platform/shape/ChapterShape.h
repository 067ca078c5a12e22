#pragma once
// The fields of a chapter column's recordsets, kept in the column's definition by the shaping
// executor. A parent recordset without rows has no chapter to look at, yet a screen that opens on no
// rows ("new document") must give its first new row an empty chapter for the detail rows: the
// definition tells what that chapter holds. The shape travels with the recordset (it is a property
// of the field, persisted as a closed recordset that keeps only its fields) and nests: a chapter
// column of the child keeps its own shape.

#include "runtime/data/Recordset.h"

#include <string_view>

namespace kv::shape {

// The field property that holds the shape.
inline constexpr std::string_view ChapterShapeProperty = "CHAPTERSHAPE";

// Records the fields of `child` as the shape of the chapters of `chapterColumn`.
void SetChapterShape(FieldDef& chapterColumn, const Recordset& child);

// A new, open and empty recordset with the fields of the column's chapters; nullptr when the column
// has no recorded shape.
RecordsetRef EmptyChapterOf(const FieldDef& chapterColumn);

} // namespace kv::shape
