#include "platform/shape/ChapterShape.h"

namespace kv::shape {

namespace {

// A closed recordset keeps only its fields: that is all a shape needs, and all it persists.
RecordsetRef FieldsOnly(const Recordset& source)
{
    RecordsetRef shape = Recordset::Create();
    for (int i = 0; i < source.Fields().Count(); ++i) shape->Fields().Append(source.Fields().Item(i).Definition());
    return shape;
}

} // namespace

void SetChapterShape(FieldDef& chapterColumn, const Recordset& child)
{
    chapterColumn.properties.set(ChapterShapeProperty, Variant(ObjectRef(FieldsOnly(child))));
}

RecordsetRef EmptyChapterOf(const FieldDef& chapterColumn)
{
    const NamedProperty* property = chapterColumn.properties.find(ChapterShapeProperty);
    if (!property) return nullptr;
    const RecordsetRef shape = VarToRecordsetRef(property->value);
    if (!shape || shape->Fields().Count() == 0) return nullptr;
    RecordsetRef chapter = FieldsOnly(*shape);
    chapter->Open();
    return chapter;
}

} // namespace kv::shape
