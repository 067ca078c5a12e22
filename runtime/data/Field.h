#pragma once
// The fields of a recordset: their definitions (FieldDef), the collection (Fields) and the handle
// that reads and writes one field of the current row (Field), as ADO's Field and Fields objects.
// Names are looked up ignoring case (one Unicode simple case fold); duplicate names are allowed and
// a lookup by name finds the first. Definitions are fixed once the recordset is open.

#include "runtime/data/AdoEnums.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Recordset;

// A named property of a field or a recordset ("ISAUTOINCREMENT", "BaseColumnName",
// "BaseTableName", ...). Lookup ignores case; the first of equal names is found.
struct NamedProperty {
    std::string name;
    Variant value;
};

class PropertyList {
public:
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    const NamedProperty& Item(int index) const;                  // 3265 out of range
    const NamedProperty* find(std::string_view name) const noexcept;
    int IndexOf(std::string_view name) const noexcept;           // -1 when absent
    // Value of the first property of that name; Empty when absent.
    Variant Value(std::string_view name) const;
    // Sets the first property of that name, or appends one.
    void set(std::string_view name, Variant value);
    void append(std::string_view name, Variant value);           // even when the name exists
    const std::vector<NamedProperty>& items() const noexcept { return items_; }

    friend bool operator==(const PropertyList&, const PropertyList&);

private:
    std::vector<NamedProperty> items_;
};

// The definition of one field. DefinedSize is in characters for text types, bytes for binary types,
// and the natural size for fixed types (ADO reports 4 for adInteger whatever was asked). A defined
// size of 0 for a variable-length type means "no limit".
struct FieldDef {
    std::string name;
    DataTypeEnum type = adVariant;
    std::int32_t definedSize = 0;
    std::uint8_t precision = 0;
    std::uint8_t numericScale = 0;
    std::int32_t attributes = adFldDefault;
    PropertyList properties;

    friend bool operator==(const FieldDef&, const FieldDef&);
};

// Facts about an ADO data type that the recordset needs.
struct DataTypeInfo {
    DataTypeEnum type;
    const char* name;          // "adInteger"
    VarTypeCode varType;       // the variant type a value of the field has (VT_EMPTY: any, for adVariant)
    std::int32_t fixedSize;    // natural size of a fixed type; 0 for variable-length types
    bool isText;
    bool isBinary;
    bool isLong;               // adLongVarChar, adLongVarWChar, adLongVarBinary
};
// Nothing for a type code the recordset does not know (Fields::Append refuses those).
const DataTypeInfo* dataTypeInfo(int type) noexcept;

// One field of a recordset, seen through the recordset's current row. A Field is a cheap handle: it
// stays valid while its recordset lives. Value reads the pending edit when one is in progress.
class Field {
public:
    Field(Recordset& recordset, int index) noexcept : recordset_(&recordset), index_(index) {}

    int Index() const noexcept { return index_; }
    const FieldDef& Definition() const;
    const std::string& Name() const { return Definition().name; }
    DataTypeEnum Type() const { return Definition().type; }
    std::int32_t DefinedSize() const { return Definition().definedSize; }
    std::uint8_t Precision() const { return Definition().precision; }
    std::uint8_t NumericScale() const { return Definition().numericScale; }
    std::int32_t Attributes() const { return Definition().attributes; }
    const PropertyList& Properties() const { return Definition().properties; }

    // The value in the current row (3021 at BOF / EOF). Values of a deleted row can still be read.
    Variant Value() const;
    // Assigns in the current row, converted to the field's type (DB_E_ERRORSOCCURRED when the value
    // does not fit: wrong type, too long, Null in a field that is not nullable). Starts an edit
    // (EditMode adEditInProgress) when none is in progress; Update makes the change pending.
    void setValue(const Variant& value);
    // The value before the row's pending change (the committed value); Empty for a new row.
    Variant OriginalValue() const;
    // The committed value as the database last gave it; the same as OriginalValue here, because a
    // disconnected recordset has no other source.
    Variant UnderlyingValue() const;
    // Characters of a text value, bytes of a binary value, the natural size otherwise; 0 for Null.
    std::int32_t ActualSize() const;

private:
    Recordset* recordset_;
    int index_;
};

// The field collection of a recordset. Append and Delete only while the recordset is closed (3705
// otherwise); lookups by a name or index that does not exist raise 3265.
class Fields {
public:
    explicit Fields(Recordset& recordset) noexcept : recordset_(&recordset) {}
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;

    int Count() const;
    Field Item(int index) const;
    Field Item(std::string_view name) const;
    Field operator[](int index) const { return Item(index); }
    Field operator[](std::string_view name) const { return Item(name); }
    Field operator[](const char* name) const { return Item(std::string_view(name)); }
    // -1 when no field has that name; the first of duplicates otherwise.
    int IndexOf(std::string_view name) const;

    // ADO's Fields.Append. A definedSize of 0 for a fixed type takes the type's natural size; the
    // attributes adFldUnspecified become adFldDefault. Unknown types raise 3001.
    void Append(std::string_view name, DataTypeEnum type, std::int32_t definedSize = 0,
                std::int32_t attributes = adFldUnspecified);
    void Append(FieldDef definition);
    void Delete(int index);
    void Delete(std::string_view name);

    // Mutable properties of a field while the recordset is closed (precision, scale, named
    // properties); 3705 when open.
    FieldDef& DefinitionForUpdate(int index);

private:
    Recordset* recordset_;
};

} // namespace kv
