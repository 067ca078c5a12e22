#pragma once
// The published properties of one class as the converters see them: names in upper case, the kind
// and the type name, and typed reading and writing that reports failure by its result instead of
// raising, so that a converter can skip a property it cannot move.

#include "runtime/com/ClassInfo.h"
#include "runtime/variant/Variant.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct TProperty {
    std::string Name;       // upper case
    TypeKind Kind = TypeKind::Unknown;
    std::string TypeName;   // upper case ("INTEGER", "TLIST", "TSTRINGLIST")
    const PropertyInfo* Info = nullptr;

    bool isObject() const noexcept { return Kind == TypeKind::Class; }
    bool isStringList() const noexcept { return Kind == TypeKind::Class && TypeName == "TSTRINGLIST"; }
    bool isList() const noexcept { return Kind == TypeKind::Class && TypeName == "TLIST"; }
};

// The properties of one class; lookup by name ignoring case, first match.
class TPropertyListKv {
public:
    void Add(TProperty property) { items_.push_back(std::move(property)); }
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    const TProperty& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    const TProperty* Find(std::string_view name) const noexcept;

private:
    std::vector<TProperty> items_;
};

class TObjectController {
public:
    explicit TObjectController(const ClassInfo& classType);
    // One shared controller per class (a class's properties never change).
    static std::shared_ptr<const TObjectController> ForClass(const ClassInfo& classType);

    const ClassInfo& ClassType() const noexcept { return *class_; }
    const TPropertyListKv& Properties() const noexcept { return properties_; }

    // True on failure: an unknown name, an object of another class, a value of the wrong kind.
    // Integer and enumeration give a VT_I4, characters a one-character text, floats a VT_R8, texts a
    // text, variants a copy, objects and interfaces an object variant (a reference inside this
    // process). Kinds the converters do not handle leave `value` untouched and succeed.
    bool GetValue(const PublishedObject& object, std::string_view name, Variant& value) const;
    bool GetValue(const PublishedObject& object, const TProperty& property, Variant& value) const;
    // True on failure, the property unchanged: the value converted to the property's kind (integers,
    // the first character of a text, floats, texts, the variant itself, an object of the property's
    // class or nothing, an object or Empty / Null for an interface). Never raises.
    bool SetValue(PublishedObject& object, std::string_view name, const Variant& value) const;
    bool SetValue(PublishedObject& object, const TProperty& property, const Variant& value) const;

    TypeKind Kind(std::string_view name) const noexcept;        // Unknown for an unknown name
    std::string TypeName(std::string_view name) const;          // "" for an unknown name

private:
    const ClassInfo* class_;
    TPropertyListKv properties_;
};

} // namespace kv
