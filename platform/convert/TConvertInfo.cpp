/*
 * Writes objects into [column, row] variant arrays and reads them back, recursing into the nested
 * converters that AddNested builds. GetArray sizes the array with LastColumn and lets WriteObject
 * fill one row per object: single-object children are flattened into the same row, and each list
 * property gets a nested array in its cell. ToObjects and ReadArray clear the remembered key
 * objects and call ReadRows, which walks the array rows or the records and builds each object
 * through RowToObject and ReadNested. Sources attached for a single read are detached by a guard,
 * also when reading raises.
 */
#include "platform/convert/TConvertInfo.h"

#include "runtime/core/Exceptions.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

#include <algorithm>

namespace kv {

namespace {

bool inTree(const TAbstractConvertInfo& root, const TAbstractConvertInfo& wanted)
{
    // The search is depth-first and compares addresses, so only a converter reachable from root
    // through nested_ counts.
    if (&root == &wanted) return true;
    for (int i = 0; i < root.NestedCount(); ++i)
        if (inTree(root.Nested(i), wanted)) return true;
    return false;
}

// Detaches a converter from a source the caller owns, also when reading fails.
template <class Detach>
struct DetachOnExit {
    Detach detach;
    ~DetachOnExit() { detach(); }
};
template <class Detach> DetachOnExit(Detach) -> DetachOnExit<Detach>;

// The text that identifies a key value (type and value), for deduplication.
std::string keyText(const Variant& key)
{
    // The type is part of the text so that keys of different types with the same text, such as
    // integer 1 and text "1", stay distinct.
    return std::to_string(key.deref().type()) + ':' + VarToStr(key);
}

} // namespace

TConvertInfo::TConvertInfo(const ClassInfo& classType, std::string_view keyProperty,
                           std::vector<std::int32_t> positions, std::vector<std::string> names)
    : TAbstractConvertInfo(classType, keyProperty, std::move(positions), std::move(names))
{
}

std::unique_ptr<TAbstractConvertInfo> TConvertInfo::MakeNested(const ClassInfo& classType, std::string_view keyProperty,
                                                               std::vector<std::int32_t> positions,
                                                               std::vector<std::string> names)
{
    return std::make_unique<TConvertInfo>(classType, keyProperty, std::move(positions), std::move(names));
}

TConvertInfo& TConvertInfo::AddNested(const ClassInfo& classType, std::vector<std::string> names,
                                      std::string_view keyProperty, std::string_view propertyName,
                                      TAbstractConvertInfo& parent, std::vector<std::int32_t> positions)
{
    if (!inTree(*this, parent)) throw EListError("The parent converter is not part of this converter");
    std::unique_ptr<TAbstractConvertInfo> nested =
        MakeNested(classType, keyProperty, std::move(positions), std::move(names));
    nested->propertyName_ = text::asciiUpper(propertyName);
    const TProperty* property = parent.Controller().Properties().Find(nested->propertyName_);
    // A property the parent's class lacks, or any property that is not a TList, gives a
    // single-object converter.
    nested->nestKind_ = property && property->isList() ? List : SingleObject;
    nested->parent_ = &parent;
    parent.nested_.push_back(std::move(nested));
    return static_cast<TConvertInfo&>(*parent.nested_.back());
}

// ---- Writing ---------------------------------------------------------------------------------

std::int32_t TConvertInfo::LastColumn() const
{
    // The highest column used starts at the name count less one and rises with any larger position
    // and with single-object nested converters, whose columns share the row: names at {0, 4, 2}
    // plus a nested column 6 give 6.
    std::int32_t last = static_cast<std::int32_t>(Names().size()) - 1;
    for (std::int32_t position : Positions()) last = std::max(last, position);
    for (const auto& nested : nested_)
        if (nested->NestKind() == SingleObject) last = std::max(last, static_cast<TConvertInfo&>(*nested).LastColumn());
    return last;
}

Variant TConvertInfo::GetArray()
{
    if (objects_.empty()) return Variant();
    // Zero objects return Empty above, so the row bound never falls below its low bound; a null
    // object leaves its row Empty.
    TVarArray array = TVarArray::WithBounds({0, LastColumn(), 0, static_cast<std::int32_t>(objects_.size()) - 1});
    for (std::size_t row = 0; row < objects_.size(); ++row)
        if (objects_[row]) WriteObject(array, static_cast<std::int32_t>(row), *objects_[row]);
    return std::move(array.Value());
}

void TConvertInfo::GetArray(Variant& array)
{
    array = GetArray();
}

void TConvertInfo::WriteObject(TVarArray& array, std::int32_t row, const PublishedObject& object)
{
    const TObjectController& controller = Controller();
    Variant value;
    for (std::size_t i = 0; i < Names().size(); ++i) {
        const TProperty* property = PropertyAt(i);
        if (!property) continue;
        if (property->isObject()) {
            // Only string lists travel by themselves; other objects belong to nested converters.
            if (!property->isStringList() || controller.GetValue(object, *property, value)) continue;
            if (auto lines = value.objectAs<StringList>())
                array.Put(Positions()[i], row, TVarArray::FromStrings(lines->Lines).Value());
            continue;
        }
        if (!controller.GetValue(object, *property, value)) array.Put(Positions()[i], row, std::move(value));
        // Clearing keeps one name's value out of the next name's column when GetValue succeeds
        // without touching value.
        value.clear();
    }
    for (auto& nestedBase : nested_) {
        auto& nested = static_cast<TConvertInfo&>(*nestedBase);
        Variant held;
        if (controller.GetValue(object, nested.PropertyName(), held)) continue;
        auto child = held.objectAs<PublishedObject>();
        if (nested.NestKind() == SingleObject) {
            // The child's class must be exactly the nested converter's class; its properties go
            // into this same row.
            if (child && &child->classInfo() == &nested.ClassType()) nested.WriteObject(array, row, *child);
            continue;
        }
        const std::int32_t column = ColumnOfNested(nested);
        // A list converter whose property is not among the parent's names has no column, which
        // raises here.
        if (column < 0) throw EListError(Format("List index out of bounds (%d)", {column}));
        auto list = std::dynamic_pointer_cast<kv::ObjectList>(child);
        if (!list) continue;
        nested.SetObjects(*list);
        // The nested converter's objects are dropped after this cell, also when GetArray raises.
        DetachOnExit guard{[&nested] { nested.objects_.clear(); }};
        array.Put(column, row, nested.GetArray());
    }
}

// ---- Reading ---------------------------------------------------------------------------------

std::shared_ptr<kv::ObjectList> TConvertInfo::ToObjects()
{
    // Deduplication lasts for one read only: a key seen in an earlier read does not map to its old
    // object.
    ForgetMadeObjects();
    return ReadRows();
}

std::shared_ptr<kv::ObjectList> TConvertInfo::ObjectList()
{
    return ToObjects();
}

std::shared_ptr<kv::ObjectList> TConvertInfo::ReadArray(const Variant& array)
{
    AttachArray(&array);
    // The caller's array is only borrowed, and the guard drops the pointer even when reading
    // raises.
    DetachOnExit guard{[this] { AttachArray(nullptr); }};
    return ToObjects();
}

std::shared_ptr<kv::ObjectList> TConvertInfo::ReadRows()
{
    auto list = std::make_shared<kv::ObjectList>();
    if (Recordset* rs = RecordsetSource()) {
        if (rs->State() != adStateOpen) return list;
        rs->MoveFirst();
        while (!rs->Eof()) {
            // Every record gives an item, even nullptr; leaving out empty rows applies to arrays
            // only.
            list->Items.push_back(RowToObject(rs->AbsolutePosition()));
            rs->MoveNext();
        }
        return list;
    }
    const Variant* source = ArraySource();
    if (!source || !source->isArray()) return list;
    const SafeArray& array = source->deref().array();
    if (array.dimCount() != 2) throw EVariantBadIndexError("Variant or safe array index out of bounds");
    // Rows without values are left out of nested lists and of lists with nested converters.
    const bool leaveOutEmpty = !nested_.empty() || NestKind() == List;
    for (std::int32_t row = array.lowBound(2); row <= array.highBound(2); ++row) {
        PublishedRef object = RowToObject(row);
        if (object || !leaveOutEmpty) list->Items.push_back(std::move(object));
    }
    return list;
}

PublishedRef TConvertInfo::RowToObject(std::int32_t row)
{
    PublishedRef object = TAbstractConvertInfo::RowToObject(row);
    ReadNested(object, row);
    // Only single-object nested converters with a key deduplicate; top-level and list rows always
    // give new objects.
    if (!object || NestKind() != SingleObject || KeyProperty().empty()) return object;
    Variant key;
    // A key that cannot be read leaves the object as read, not deduplicated.
    if (Controller().GetValue(*object, KeyProperty(), key)) return object;
    // try_emplace keeps the first object for a key: if rows 0 and 2 both hold key 7, row 2 gets
    // row 0's object and the object read from row 2, with its values, is dropped.
    auto [slot, added] = made_.try_emplace(keyText(key), object);
    return slot->second;   // an object already made for this key replaces the new one
}

void TConvertInfo::ReadNested(PublishedRef& object, std::int32_t row)
{
    Variant scratch;
    for (auto& nestedBase : nested_) {
        auto& nested = static_cast<TConvertInfo&>(*nestedBase);
        Variant value;
        if (nested.NestKind() == SingleObject) {
            if (PublishedRef child = nested.RowToObject(row)) value = Variant(ObjectRef(child));
        } else {
            const std::int32_t column = ColumnOfNested(nested);
            if (column < 0) continue;
            const Variant& cell = Cell(column, row, scratch);
            // For a recordset the cell is a chapter field that gives a child recordset; for an
            // array the cell must itself be an array.
            if (RecordsetSource()) {
                RecordsetRef child = VarToRecordsetRef(cell);
                if (!child) continue;
                // Attaching clears the nested converter's remembered objects, so deduplication
                // inside a list lasts for one cell.
                nested.AttachRecordset(child.get());
                DetachOnExit guard{[&nested] { nested.AttachRecordset(nullptr); }};
                value = Variant(ObjectRef(nested.ReadRows()));
            } else {
                if (!cell.isArray()) continue;
                nested.AttachArray(&cell);
                DetachOnExit guard{[&nested] { nested.AttachArray(nullptr); }};
                value = Variant(ObjectRef(nested.ReadRows()));
            }
        }
        if (value.isEmpty()) continue;
        // A row whose only values are nested still makes the parent object.
        if (!object) object = NewObject();
        // A failed set is not reported and leaves the property as it was.
        Controller().SetValue(*object, nested.PropertyName(), value);
    }
}

} // namespace kv
