#pragma once
// Converters between lists of objects and two-dimensional variant arrays [column, row] (one row per
// object), by the objects' published properties, so that object graphs cross process and COM
// boundaries as variants. A converter is set up for one class with property names and, for each
// name, its column. Nested converters serve properties that hold another object (its properties
// flattened into the same row, at the nested converter's own columns) or a TList of objects (a
// nested array in the property's cell). The same converter reads objects from a recordset, one
// record per object, with chapter fields for list properties.
//
// Objects are shared references: a nested single-object converter with a key property hands the
// same object to every row that repeats its key.

#include "platform/convert/TObjectController.h"
#include "platform/convert/TVarArray.h"
#include "runtime/data/Recordset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv {

// The state every converter shares: the class, the names and columns, the nested converters and the
// source being read.
class TAbstractConvertInfo {
public:
    enum NestKinds { TopLevel = 0, SingleObject = 1, List = 2 };

    virtual ~TAbstractConvertInfo();
    TAbstractConvertInfo(const TAbstractConvertInfo&) = delete;
    TAbstractConvertInfo& operator=(const TAbstractConvertInfo&) = delete;

    const ClassInfo& ClassType() const noexcept { return *class_; }
    const std::vector<std::string>& Names() const noexcept { return names_; }       // upper case
    const std::vector<std::int32_t>& Positions() const noexcept { return positions_; }
    const std::string& PropertyName() const noexcept { return propertyName_; }      // upper case
    int NestKind() const noexcept { return nestKind_; }
    const std::string& KeyProperty() const noexcept { return keyProperty_; }        // "" when none
    const TObjectController& Controller() const noexcept { return *controller_; }
    int NestedCount() const noexcept { return static_cast<int>(nested_.size()); }
    TAbstractConvertInfo& Nested(int index) const { return *nested_.at(static_cast<std::size_t>(index)); }

    // The source to read: a two-dimensional array (copied), or a recordset.
    void SetArray(Variant array);
    void SetRecordset(RecordsetRef recordset);

protected:
    // Names are kept in upper case; a name holding a blank ends the list. A missing position is the
    // name's index. The key is kept only when it is among the names.
    TAbstractConvertInfo(const ClassInfo& classType, std::string_view keyProperty,
                         std::vector<std::int32_t> positions, std::vector<std::string> names);

    // The object of one row of the source (nullptr when the row has no value at all).
    virtual PublishedRef RowToObject(std::int32_t row);
    // Stores one value read from the source: Empty is ignored; the first value creates the object
    // (then its "Initialize"); a TStringList property takes the lines of a one-dimensional array;
    // Null creates the object but sets nothing. A value that does not fit leaves the property as is.
    virtual void SetPropertyValue(PublishedRef& object, const TProperty& property, const Variant& value);

    // The value of column `column` in row `row` of the source (the field at that index of the current
    // record for a recordset).
    const Variant& Cell(std::int32_t column, std::int32_t row, Variant& scratch) const;
    // Creates the object of this converter's class, with its "Initialize" called.
    PublishedRef NewObject() const;
    // The column of the parent's property that a nested converter serves; -1 when the parent does
    // not list the property.
    std::int32_t ColumnOfNested(const TAbstractConvertInfo& nested) const noexcept;
    const TProperty* PropertyAt(std::size_t nameIndex) const noexcept { return properties_[nameIndex]; }

    // Points this converter and its single-object descendants at a source without copying it.
    void AttachArray(const Variant* array);
    void AttachRecordset(Recordset* recordset);
    void ForgetMadeObjects();
    bool ReadsFromArray() const noexcept { return recordset_ == nullptr; }
    const Variant* ArraySource() const noexcept { return array_; }
    Recordset* RecordsetSource() const noexcept { return recordset_; }

    // The nested converter made by AddNested: the same kind as this converter.
    virtual std::unique_ptr<TAbstractConvertInfo> MakeNested(const ClassInfo& classType,
                                                             std::string_view keyProperty,
                                                             std::vector<std::int32_t> positions,
                                                             std::vector<std::string> names) = 0;

    std::vector<std::unique_ptr<TAbstractConvertInfo>> nested_;
    TAbstractConvertInfo* parent_ = nullptr;
    std::unordered_map<std::string, PublishedRef> made_;   // key text -> object, for deduplication

    friend class TConvertInfo;

private:
    const ClassInfo* class_;
    std::shared_ptr<const TObjectController> controller_;
    std::vector<std::string> names_;
    std::vector<std::int32_t> positions_;
    std::vector<const TProperty*> properties_;   // per name; nullptr for a name the class lacks
    std::string propertyName_;
    int nestKind_ = TopLevel;
    std::string keyProperty_;

    Variant ownedArray_;
    const Variant* array_ = nullptr;
    RecordsetRef ownedRecordset_;
    Recordset* recordset_ = nullptr;
};

class TConvertInfo : public TAbstractConvertInfo {
public:
    TConvertInfo(const ClassInfo& classType, std::string_view keyProperty, std::vector<std::int32_t> positions,
                 std::vector<std::string> names);

    // A nested converter for `propertyName` of the objects of `parent` (this converter or one below
    // it): a TList property makes a list converter, any other a single-object converter.
    // EListError when `parent` is not in this converter's tree.
    TConvertInfo& AddNested(const ClassInfo& classType, std::vector<std::string> names, std::string_view keyProperty,
                            std::string_view propertyName, TAbstractConvertInfo& parent,
                            std::vector<std::int32_t> positions);

    void SetObjects(std::vector<PublishedRef> objects) { objects_ = std::move(objects); }
    void SetObjects(const kv::ObjectList& list) { objects_ = list.Items; }
    const std::vector<PublishedRef>& Objects() const noexcept { return objects_; }

    // The array of the objects set ([0..columns, 0..n-1]); Empty when none were set.
    void GetArray(Variant& array);
    Variant GetArray();

    // Reads the source into a new list (rows without values are left out where the rules say).
    std::shared_ptr<kv::ObjectList> ToObjects();
    virtual std::shared_ptr<kv::ObjectList> ObjectList();
    // Reads an array the caller keeps alive, without copying it.
    std::shared_ptr<kv::ObjectList> ReadArray(const Variant& array);

protected:
    PublishedRef RowToObject(std::int32_t row) override;
    std::unique_ptr<TAbstractConvertInfo> MakeNested(const ClassInfo& classType, std::string_view keyProperty,
                                                     std::vector<std::int32_t> positions,
                                                     std::vector<std::string> names) override;

    std::vector<PublishedRef> objects_;

private:
    std::int32_t LastColumn() const;
    void WriteObject(TVarArray& array, std::int32_t row, const PublishedObject& object);
    std::shared_ptr<kv::ObjectList> ReadRows();
    void ReadNested(PublishedRef& object, std::int32_t row);
};

} // namespace kv
