/*
 * Holds the part of a converter that every kind shares: the class, the upper-case names with their
 * columns and resolved properties, and the source being read. SetArray and SetRecordset keep their
 * own copy of a source, while the attach methods only point at one; attaching also reaches the
 * single-object nested converters, because their columns lie in the same row. RowToObject reads
 * one row through Cell and SetPropertyValue and creates the object only at its first non-Empty
 * value.
 */
#include "platform/convert/TConvertInfo.h"

#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

namespace kv {

TAbstractConvertInfo::TAbstractConvertInfo(const ClassInfo& classType, std::string_view keyProperty,
                                           std::vector<std::int32_t> positions, std::vector<std::string> names)
    : class_(&classType), controller_(TObjectController::ForClass(classType))
{
    // Names are taken in order up to the first one that holds a blank: {"a", "b c", "d"} keeps
    // only "A".
    for (std::string& name : names) {
        if (name.find(' ') != std::string::npos) break;
        names_.push_back(text::asciiUpper(name));
    }
    positions_.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i)
        positions_.push_back(i < positions.size() ? positions[i] : static_cast<std::int32_t>(i));
    properties_.reserve(names_.size());
    for (const std::string& name : names_) properties_.push_back(controller_->Properties().Find(name));
    const std::string key = text::asciiUpper(keyProperty);
    // The key is kept only when it is non-empty and equals a kept name; otherwise it stays "",
    // which turns deduplication off.
    for (const std::string& name : names_)
        if (!key.empty() && name == key) keyProperty_ = key;
}

TAbstractConvertInfo::~TAbstractConvertInfo() = default;

void TAbstractConvertInfo::SetArray(Variant array)
{
    ownedArray_ = std::move(array);
    ownedRecordset_.reset();
    AttachArray(&ownedArray_);
}

void TAbstractConvertInfo::SetRecordset(RecordsetRef recordset)
{
    ownedRecordset_ = std::move(recordset);
    ownedArray_.clear();
    AttachRecordset(ownedRecordset_.get());
}

void TAbstractConvertInfo::AttachArray(const Variant* array)
{
    array_ = array;
    recordset_ = nullptr;
    made_.clear();
    // List converters are skipped here; they get their own array or chapter recordset for each
    // cell while the parent reads.
    for (auto& nested : nested_)
        if (nested->nestKind_ == SingleObject) nested->AttachArray(array);
}

void TAbstractConvertInfo::AttachRecordset(Recordset* recordset)
{
    recordset_ = recordset;
    array_ = nullptr;
    made_.clear();
    for (auto& nested : nested_)
        if (nested->nestKind_ == SingleObject) nested->AttachRecordset(recordset);
}

void TAbstractConvertInfo::ForgetMadeObjects()
{
    made_.clear();
    for (auto& nested : nested_) nested->ForgetMadeObjects();
}

const Variant& TAbstractConvertInfo::Cell(std::int32_t column, std::int32_t row, Variant& scratch) const
{
    if (recordset_) {
        // For a recordset the row is not used: the value comes from the current record, which the
        // caller moves.
        scratch = recordset_->Value(column);
        return scratch;
    }
    if (!array_) {
        scratch.clear();
        return scratch;
    }
    return cellOf(*array_, column, row, scratch);
}

PublishedRef TAbstractConvertInfo::NewObject() const
{
    PublishedRef object = class_->create();
    if (!object) throw EAbstractError("Cannot create an object of class " + class_->name());
    class_->initialize(*object);
    return object;
}

std::int32_t TAbstractConvertInfo::ColumnOfNested(const TAbstractConvertInfo& nested) const noexcept
{
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == nested.propertyName_) return positions_[i];
    return -1;
}

PublishedRef TAbstractConvertInfo::RowToObject(std::int32_t row)
{
    PublishedRef object;
    Variant scratch;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const TProperty* property = properties_[i];
        // Names the class lacks, and object properties other than string lists, are left to nested
        // converters; a row whose cells are all Empty therefore returns nullptr.
        if (!property || (property->isObject() && !property->isStringList())) continue;
        SetPropertyValue(object, *property, Cell(positions_[i], row, scratch));
    }
    return object;
}

void TAbstractConvertInfo::SetPropertyValue(PublishedRef& object, const TProperty& property, const Variant& value)
{
    if (value.isEmpty()) return;
    if (!object) object = NewObject();
    if (property.isStringList()) {
        if (auto lines = TVarArray(value).ToStrings()) controller_->SetValue(*object, property, Variant(ObjectRef(lines)));
        return;
    }
    // Null gets here only after the object was created, so a Null cell still makes the row's
    // object.
    if (value.isNull()) return;
    controller_->SetValue(*object, property, value);
}

} // namespace kv
