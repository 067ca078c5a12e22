/*
 * Each class describes itself once, in a function-local static ClassInfo built by ClassBuilder,
 * and classInfo() returns that same instance, so the converters and the controller share one
 * description per class. The order of the builder calls is the property order the tests depend on,
 * with Id first. TPerson has one property of each published kind, and its Initialize hook lets
 * tests count how often a reader runs it.
 */
#pragma once
// Small published classes for the converter tests: a person with a nested address (an object
// property), a TList of phones and a string list of tags.

#include "runtime/com/ClassInfo.h"

namespace kv::testing {

class TAddress final : public PublishedObject {
public:
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const noexcept override { return staticClassInfo(); }
    std::int32_t Code = 0;
    std::string Street;
};

class TPhone final : public PublishedObject {
public:
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const noexcept override { return staticClassInfo(); }
    std::string Number;
    std::int32_t Kind = 0;
};

class TPerson final : public PublishedObject {
public:
    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const noexcept override { return staticClassInfo(); }
    // Registered as the class's initialize hook; the count lets a test check that a reader
    // initialises each object exactly once.
    void Initialize() { ++InitializeCalls; }

    std::int32_t Id = 0;
    std::string Name;
    double Weight = 0;
    char Grade = ' ';
    std::shared_ptr<StringList> Tags;
    std::shared_ptr<TAddress> Address;
    std::shared_ptr<ObjectList> Phones;
    Variant Extra;
    // Not published; only Initialize changes it.
    int InitializeCalls = 0;
};

inline const ClassInfo& TAddress::staticClassInfo()
{
    static const ClassInfo info =
        ClassBuilder<TAddress>("TAddress").integer("Code", &TAddress::Code).text("Street", &TAddress::Street).build();
    return info;
}

inline const ClassInfo& TPhone::staticClassInfo()
{
    static const ClassInfo info =
        ClassBuilder<TPhone>("TPhone").text("Number", &TPhone::Number).integer("Kind", &TPhone::Kind).build();
    return info;
}

// Eight properties, one per typed builder call, which is the count the controller test expects;
// initialize adds a hook, not a property.
inline const ClassInfo& TPerson::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TPerson>("TPerson")
                                      .integer("Id", &TPerson::Id)
                                      .text("Name", &TPerson::Name)
                                      .floating("Weight", &TPerson::Weight)
                                      .character("Grade", &TPerson::Grade)
                                      .stringList("Tags", &TPerson::Tags)
                                      .object("Address", &TPerson::Address)
                                      .objectList("Phones", &TPerson::Phones)
                                      .variant("Extra", &TPerson::Extra)
                                      .initialize(&TPerson::Initialize)
                                      .build();
    return info;
}

inline std::shared_ptr<TPhone> phone(std::string number, std::int32_t kind)
{
    auto p = std::make_shared<TPhone>();
    p->Number = std::move(number);
    p->Kind = kind;
    return p;
}

} // namespace kv::testing
