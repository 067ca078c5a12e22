#pragma once
// Run-time descriptions of classes and their published properties: what the converters need to turn
// objects into variant arrays or XML and back without knowing the classes. A class is described once
// (usually through ClassBuilder) and registered, so that it can also be found by name, ignoring case.
//
// A property's accessors speak variants of one canonical type per kind: Integer and Enumeration a
// VT_I4, Char a one-character text, Float a VT_R8, the string kinds a text, Variant any value,
// Interface an object variant (or Empty), Class an object variant holding a PublishedObject of the
// property's class (a null object for "no object"). Callers convert before calling `set`.

#include "runtime/com/PublishedObject.h"
#include "runtime/com/TypeKind.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct PropertyInfo {
    std::string name;                 // as declared ("ErrorType")
    TypeKind kind = TypeKind::Unknown;
    std::string typeName;             // "Integer", "string", "Variant"...; for Class the class name
    const ClassInfo* classType = nullptr;   // for Class: the declared class
    std::function<Variant(const PublishedObject&)> get;
    std::function<void(PublishedObject&, const Variant&)> set;
};

class ClassInfo {
public:
    using Factory = std::function<PublishedRef()>;
    using Method = std::function<void(PublishedObject&)>;

    ClassInfo(std::string name, std::vector<PropertyInfo> properties, Factory factory,
              Method initialize = {});

    const std::string& name() const noexcept { return name_; }
    std::span<const PropertyInfo> properties() const noexcept { return properties_; }
    // The first property of that name, ignoring case; nullptr when there is none.
    const PropertyInfo* findProperty(std::string_view name) const noexcept;
    // A new object by plain construction (nullptr for a class without factory). The published
    // "Initialize" method is not called here: see initialize().
    PublishedRef create() const { return factory_ ? factory_() : nullptr; }
    // The class's published method "Initialize", when it has one.
    bool hasInitialize() const noexcept { return static_cast<bool>(initialize_); }
    void initialize(PublishedObject& object) const
    {
        if (initialize_) initialize_(object);
    }

private:
    std::string name_;
    std::vector<PropertyInfo> properties_;
    Factory factory_;
    Method initialize_;
};

// The process-wide list of described classes. Registration is idempotent for the same description;
// a different class under a name already taken (ignoring case) raises EInvalidOperation.
class ClassRegistry {
public:
    ClassRegistry() = delete;
    static void add(const ClassInfo& info);
    static const ClassInfo* find(std::string_view name);   // ignoring case; nullptr when unknown
};

// Builds the description of class C from its data members. C must derive from PublishedObject and be
// default-constructible for the factory.
template <class C>
class ClassBuilder {
public:
    explicit ClassBuilder(std::string name) : name_(std::move(name)) {}

    ClassBuilder& integer(std::string name, std::int32_t C::*field)
    {
        return add(std::move(name), TypeKind::Integer, "Integer", nullptr,
                   [field](const PublishedObject& o) { return Variant(self(o).*field); },
                   [field](PublishedObject& o, const Variant& v) { self(o).*field = v.toInt32(); });
    }
    ClassBuilder& floating(std::string name, double C::*field)
    {
        return add(std::move(name), TypeKind::Float, "Double", nullptr,
                   [field](const PublishedObject& o) { return Variant(self(o).*field); },
                   [field](PublishedObject& o, const Variant& v) { self(o).*field = v.toDouble(); });
    }
    ClassBuilder& text(std::string name, std::string C::*field)
    {
        return add(std::move(name), TypeKind::LString, "string", nullptr,
                   [field](const PublishedObject& o) { return Variant(self(o).*field); },
                   [field](PublishedObject& o, const Variant& v) { self(o).*field = v.textValue(); });
    }
    // One Latin-1 character in a byte; it travels as a one-character UTF-8 text.
    ClassBuilder& character(std::string name, char C::*field)
    {
        return add(std::move(name), TypeKind::Char, "Char", nullptr,
                   [field](const PublishedObject& o) { return charToText(self(o).*field); },
                   [field](PublishedObject& o, const Variant& v) { self(o).*field = textToChar(v.textValue()); });
    }
    ClassBuilder& variant(std::string name, Variant C::*field)
    {
        return add(std::move(name), TypeKind::Variant, "OleVariant", nullptr,
                   [field](const PublishedObject& o) { return self(o).*field; },
                   [field](PublishedObject& o, const Variant& v) { self(o).*field = v; });
    }
    ClassBuilder& stringList(std::string name, std::shared_ptr<StringList> C::*field)
    {
        return object<StringList>(std::move(name), field);
    }
    ClassBuilder& objectList(std::string name, std::shared_ptr<ObjectList> C::*field)
    {
        return object<ObjectList>(std::move(name), field);
    }
    // A property holding an object of class T (T::staticClassInfo() describes it).
    template <class T>
    ClassBuilder& object(std::string name, std::shared_ptr<T> C::*field)
    {
        const ClassInfo& type = T::staticClassInfo();
        return add(std::move(name), TypeKind::Class, type.name(), &type,
                   [field](const PublishedObject& o) { return Variant(ObjectRef(self(o).*field)); },
                   [field](PublishedObject& o, const Variant& v) {
                       self(o).*field = v.isEmpty() ? nullptr : v.objectAs<T>();
                   });
    }
    // A property with its own accessors (kind, type name and class as given).
    ClassBuilder& property(PropertyInfo info)
    {
        properties_.push_back(std::move(info));
        return *this;
    }
    ClassBuilder& initialize(void (C::*method)())
    {
        initialize_ = [method](PublishedObject& o) { (self(o).*method)(); };
        return *this;
    }

    ClassInfo build()
    {
        return ClassInfo(std::move(name_), std::move(properties_),
                         [] { return std::static_pointer_cast<PublishedObject>(std::make_shared<C>()); },
                         std::move(initialize_));
    }

    static C& self(PublishedObject& o) { return static_cast<C&>(o); }
    static const C& self(const PublishedObject& o) { return static_cast<const C&>(o); }

private:
    ClassBuilder& add(std::string name, TypeKind kind, std::string typeName, const ClassInfo* type,
                      std::function<Variant(const PublishedObject&)> get,
                      std::function<void(PublishedObject&, const Variant&)> set)
    {
        properties_.push_back({std::move(name), kind, std::move(typeName), type, std::move(get), std::move(set)});
        return *this;
    }
    static Variant charToText(char c);
    static char textToChar(const std::string& utf8);

    std::string name_;
    std::vector<PropertyInfo> properties_;
    ClassInfo::Method initialize_;
};

// Registers a class at start-up, in the source file that defines its staticClassInfo():
//   KV_REGISTER_CLASS(TVarResult);
#define KV_REGISTER_CLASS(C) \
    [[maybe_unused]] static const bool kvRegistered_##C = (::kv::ClassRegistry::add(C::staticClassInfo()), true)

namespace com_detail {
Variant latin1CharToText(char c);
char firstCharAsLatin1(const std::string& utf8);   // 0 for an empty text; '?' outside Latin-1
} // namespace com_detail

template <class C> Variant ClassBuilder<C>::charToText(char c) { return com_detail::latin1CharToText(c); }
template <class C> char ClassBuilder<C>::textToChar(const std::string& utf8) { return com_detail::firstCharAsLatin1(utf8); }

} // namespace kv
