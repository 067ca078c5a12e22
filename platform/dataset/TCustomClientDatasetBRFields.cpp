// The client dataset's fields: made from the recordset's columns with names of their own for
// unnamed and repeated columns, and written back only where the recordset can update the column.

#include "platform/dataset/TCustomClientDatasetBR.h"

#include "platform/dataset/TDateTimeFieldBr.h"
#include "platform/dataset/TDecimalFieldBR.h"
#include "runtime/dataset/DataSetErrors.h"
#include "runtime/dataset/FieldKinds.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

#include <array>
#include <unordered_set>
#include <utility>

namespace kv {

namespace {

constexpr std::string_view kAutoIncrementProperty = "ISAUTOINCREMENT";

// The position of "ISAUTOINCREMENT" among the first column's properties, searched from the last
// (exact name); the providers give every column the same properties, so it holds for all of them.
int autoIncrementIndex(const Fields& columns)
{
    if (columns.Count() == 0) return -1;
    const auto& items = columns.Item(0).Properties().items();
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        if (items[static_cast<std::size_t>(i)].name == kAutoIncrementProperty) return i;
    }
    return -1;
}

bool isAutoIncrement(const FieldDef& def, int propertyIndex)
{
    if (propertyIndex < 0 || propertyIndex >= def.properties.Count()) return false;
    const Variant& value = def.properties.Item(propertyIndex).value;
    return value.type() == VT_BOOL && value.toBool();
}

std::unique_ptr<TField> fieldOfType(TFieldType type)
{
    switch (type) {
    case ftFMTBcd: return std::make_unique<TDecimalFieldBR>();
    case ftDateTime: return std::make_unique<TDateTimeFieldBr>();
    default: return CreateField(type);
    }
}

int sizeOf(TFieldType type, const FieldDef& def)
{
    switch (type) {
    case ftString: case ftBytes: case ftVarBytes: case ftFixedChar: case ftWideString: return def.definedSize;
    case ftBCD: return (def.attributes & adFldNegativeScale) ? 4 : def.numericScale;
    case ftGuid: return 38;
    default: return 0;
    }
}

// Field types whose values the dataset cannot read from a recordset column, with their names.
constexpr std::array<std::pair<TFieldType, std::string_view>, 11> kUnsupportedTypes{{
    {ftUnknown, "Unknown"}, {ftParadoxOle, "ParadoxOle"}, {ftDBaseOle, "DBaseOle"},
    {ftTypedBinary, "TypedBinary"}, {ftCursor, "Cursor"}, {ftADT, "ADT"}, {ftArray, "Array"},
    {ftReference, "Reference"}, {ftOraBlob, "OraBlob"}, {ftOraClob, "OraClob"}, {ftTimeStamp, "TimeStamp"},
}};

} // namespace

// The definitions the dataset makes from the recordset's columns, in order: a column whose type maps
// to no field type gets none; an unnamed column is "COLUMN%d" and a repeated name (ignoring case)
// "%s_%d", with the first free n from 1. Default fields bear these names, and persistent fields are
// bound by them.
std::vector<TCustomClientDatasetBR::ColumnDefinition> TCustomClientDatasetBR::ColumnDefinitions() const
{
    std::vector<ColumnDefinition> defs;
    const kv::Fields& columns = Recordset()->Fields();
    const int autoIncrement = autoIncrementIndex(columns);
    std::unordered_set<std::string> taken;   // folded
    for (int i = 0; i < columns.Count(); ++i) {
        const FieldDef& def = columns.Item(i).Definition();
        TFieldType type = fieldTypeOfColumn(def.type);
        if (type == ftUnknown) continue;
        if (type == ftInteger && isAutoIncrement(def, autoIncrement)) type = ftAutoInc;
        std::string name = def.name;
        for (int n = 1; name.empty() || taken.contains(text::fold(name)); ++n)
            name = def.name.empty() ? Format("COLUMN%d", {n}) : Format("%s_%d", {def.name, n});
        taken.insert(text::fold(name));
        defs.push_back({std::move(name), i, type});
    }
    return defs;
}

int TCustomClientDatasetBR::ColumnOfField(std::string_view fieldName) const
{
    for (const ColumnDefinition& def : ColumnDefinitions()) {
        if (text::equalsIgnoreCase(def.name, fieldName)) return def.column;
    }
    return -1;
}

void TCustomClientDatasetBR::CreateDefaultFields()
{
    const kv::Fields& columns = Recordset()->Fields();
    for (ColumnDefinition& column : ColumnDefinitions()) {
        const FieldDef& def = columns.Item(column.column).Definition();
        auto field = fieldOfType(column.type);
        field->setFieldName(std::move(column.name));
        field->setSize(sizeOf(column.type, def));
        if (column.type == ftBCD) static_cast<TBCDField&>(*field).setPrecision(def.precision);
        if (auto* text = dynamic_cast<TStringField*>(field.get())) text->setFixedChar((def.attributes & adFldFixed) != 0);
        if (def.attributes & adFldRowID) field->setVisible(false);
        if (!(def.attributes & (adFldUpdatable | adFldUnknownUpdatable))) field->setReadOnly(true);
        // A dataset that makes its fields itself and meets a chapter column is a hierarchy.
        if (column.type == ftDataSet) setObjectView(true);
        addDefaultField(std::move(field), column.column + 1);
    }
}

// A column of a joined table that the provider cannot update is left alone, without an error.
bool TCustomClientDatasetBR::CanWriteField(const TField& field) const
{
    const int attributes = Recordset()->Fields().Item(field.FieldNo() - 1).Attributes();
    return (attributes & (adFldUpdatable | adFldUnknownUpdatable)) != 0;
}

void TCustomClientDatasetBR::checkFieldTypes() const
{
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& field = Fields(i);
        if (!field.isDataField()) continue;
        for (const auto& [type, typeName] : kUnsupportedTypes) {
            if (field.DataType() == type)
                DatabaseErrorFmt(client_dataset_text::UnsupportedFieldType, {typeName, field.DisplayName()}, this);
        }
    }
}

} // namespace kv
