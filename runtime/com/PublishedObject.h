#pragma once
// The base of every object whose published properties the reflection registry describes, and the two
// container classes that published properties may hold: ObjectList (the class "TList": a list of
// objects, entries may be empty) and StringList (the class "TStringList": lines of text).
// Objects are shared by reference (PublishedRef), so one object may sit in several places, as the
// converters' key deduplication needs.

#include "runtime/variant/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class ClassInfo;

class PublishedObject : public Object {
public:
    // The description of the object's own (most derived) class.
    virtual const ClassInfo& classInfo() const noexcept = 0;
    std::string className() const override;
};

using PublishedRef = std::shared_ptr<PublishedObject>;

// A list of objects; an entry may be nullptr (a row that produced no object).
class ObjectList final : public PublishedObject {
public:
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const noexcept override { return staticClassInfo(); }

    std::vector<PublishedRef> Items;
    int Count() const noexcept { return static_cast<int>(Items.size()); }
};

class StringList final : public PublishedObject {
public:
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const noexcept override { return staticClassInfo(); }

    std::vector<std::string> Lines;
    int Count() const noexcept { return static_cast<int>(Lines.size()); }
};

} // namespace kv
