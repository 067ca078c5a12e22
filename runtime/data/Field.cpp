/*
 * Field and Fields are handles holding a recordset pointer and, for Field, a column index. Every
 * value read or write passes to the recordset's current-row accessors, so a Field always works on
 * whichever row is current at the moment of the call. Column definitions change only through
 * requireClosed and definitionsForUpdate, so the column list can be edited only while the
 * recordset is closed. PropertyList is a small ordered list of named variants: lookup ignores
 * case, and set replaces an existing value in place or appends a new one.
 */
#include "runtime/data/Field.h"

#include "runtime/data/FieldValue.h"
#include "runtime/data/Recordset.h"
#include "runtime/data/RecordsetErrors.h"
#include "runtime/text/Text.h"

namespace kv {

// ---- PropertyList ------------------------------------------------------------------------------

const NamedProperty& PropertyList::Item(int index) const
{
    // Errors here name ADODB.Properties as the source, unlike the itemNotFound raised by Fields.
    if (index < 0 || index >= Count()) recordset_errors::itemNotFound("ADODB.Properties");
    return items_[static_cast<std::size_t>(index)];
}

int PropertyList::IndexOf(std::string_view name) const noexcept
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (text::equalsIgnoreCase(items_[i].name, name)) return static_cast<int>(i);
    return -1;
}

const NamedProperty* PropertyList::find(std::string_view name) const noexcept
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &items_[static_cast<std::size_t>(i)];
}

Variant PropertyList::Value(std::string_view name) const
{
    const NamedProperty* p = find(name);
    return p ? p->value : Variant();
}

// An existing name keeps its position and only its value changes; a new name goes to the end.
void PropertyList::set(std::string_view name, Variant value)
{
    const int i = IndexOf(name);
    if (i < 0) append(name, std::move(value));
    else items_[static_cast<std::size_t>(i)].value = std::move(value);
}

void PropertyList::append(std::string_view name, Variant value)
{
    // append does not check for duplicates; IndexOf and find return the first match.
    items_.push_back(NamedProperty{std::string(name), std::move(value)});
}

bool operator==(const PropertyList& a, const PropertyList& b)
{
    // Comparison depends on order and on name case, unlike lookup. Array and object values are
    // compared by type only, not by contents.
    if (a.items_.size() != b.items_.size()) return false;
    for (std::size_t i = 0; i < a.items_.size(); ++i) {
        const auto& x = a.items_[i];
        const auto& y = b.items_[i];
        if (x.name != y.name || x.value.type() != y.value.type()) return false;
        if (!x.value.isArray() && !x.value.isObject() && !(x.value == y.value)) return false;
    }
    return true;
}

bool operator==(const FieldDef& a, const FieldDef& b)
{
    return a.name == b.name && a.type == b.type && a.definedSize == b.definedSize &&
           a.precision == b.precision && a.numericScale == b.numericScale &&
           a.attributes == b.attributes && a.properties == b.properties;
}

// ---- Field -------------------------------------------------------------------------------------

const FieldDef& Field::Definition() const { return recordset_->fieldDef(index_); }
Variant Field::Value() const { return recordset_->currentValue(index_); }
void Field::setValue(const Variant& value) { recordset_->assignCurrent(index_, value); }
Variant Field::OriginalValue() const { return recordset_->originalCurrent(index_); }
// Returns the same value as OriginalValue.
Variant Field::UnderlyingValue() const { return recordset_->originalCurrent(index_); }
// Computed from the definition and the current value on each call.
std::int32_t Field::ActualSize() const { return data_detail::actualSize(Definition(), Value()); }

// ---- Fields ------------------------------------------------------------------------------------

int Fields::Count() const { return recordset_->fieldCount(); }

Field Fields::Item(int index) const
{
    if (index < 0 || index >= Count()) recordset_errors::itemNotFound();
    return Field(*recordset_, index);
}

Field Fields::Item(std::string_view name) const
{
    const int index = IndexOf(name);
    if (index < 0) recordset_errors::itemNotFound();
    return Field(*recordset_, index);
}

// Linear search ignoring case; the first match wins. Append does not refuse a duplicate name.
int Fields::IndexOf(std::string_view name) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (text::equalsIgnoreCase(recordset_->fieldDef(i).name, name)) return i;
    return -1;
}

void Fields::Append(std::string_view name, DataTypeEnum type, std::int32_t definedSize, std::int32_t attributes)
{
    FieldDef def;
    def.name = std::string(name);
    def.type = type;
    def.definedSize = definedSize;
    // adFldUnspecified is mapped to the default here, and Append(FieldDef) repeats the mapping for
    // callers who build the definition themselves.
    def.attributes = attributes == adFldUnspecified ? adFldDefault : attributes;
    Append(std::move(def));
}

void Fields::Append(FieldDef definition)
{
    recordset_->requireClosed();
    const DataTypeInfo* info = dataTypeInfo(definition.type);
    // Unknown codes, adEmpty and adUserDefined all return null from dataTypeInfo and are refused,
    // as is a negative size.
    if (!info || definition.definedSize < 0) recordset_errors::invalidArgument("ADODB.Fields");
    // Fixed-size types ignore the caller's size: adInteger appended with size 0 is stored with
    // size 4.
    if (info->fixedSize > 0) definition.definedSize = info->fixedSize;
    if (definition.attributes == adFldUnspecified) definition.attributes = adFldDefault;
    recordset_->definitionsForUpdate().push_back(std::move(definition));
}

void Fields::Delete(int index)
{
    recordset_->requireClosed();
    auto& defs = recordset_->definitionsForUpdate();
    if (index < 0 || index >= static_cast<int>(defs.size())) recordset_errors::itemNotFound();
    // Later columns shift down by one, so a Field built from an index afterwards refers to a
    // different column.
    defs.erase(defs.begin() + index);
}

void Fields::Delete(std::string_view name)
{
    const int index = IndexOf(name);
    if (index < 0) recordset_errors::itemNotFound();
    Delete(index);
}

FieldDef& Fields::DefinitionForUpdate(int index)
{
    // Only allowed while the recordset is closed, as with Append and Delete; an index outside the
    // definitions throws itemNotFound.
    recordset_->requireClosed();
    auto& defs = recordset_->definitionsForUpdate();
    if (index < 0 || index >= static_cast<int>(defs.size())) recordset_errors::itemNotFound();
    return defs[static_cast<std::size_t>(index)];
}

} // namespace kv
