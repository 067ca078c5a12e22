/*
 * Tests TObjectController, which finds a published class's properties by name regardless of case
 * and reads or sets them on an object through variants. GetValue and SetValue return true when
 * they fail and false when they succeed, and every expectation here is written that way. Values
 * are converted to the property's kind, object properties accept only objects of their class, and
 * an object not of the controller's class is refused.
 */
#include "platform/convert/TObjectController.h"

#include "platform/convert/tests/TestClasses.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using testing::TAddress;
using testing::TPerson;

// TPerson publishes eight properties. Names and type names come back upper-case, and an unknown
// name gives Unknown and an empty type name.
TEST(ObjectController, ListsPropertiesInUpperCaseWithKindsAndTypeNames)
{
    TObjectController controller(TPerson::staticClassInfo());
    EXPECT_EQ(controller.Properties().Count(), 8);
    EXPECT_EQ(controller.Properties().Item(0).Name, "ID");
    EXPECT_EQ(controller.Kind("name"), TypeKind::LString);
    EXPECT_EQ(controller.Kind("Tags"), TypeKind::Class);
    EXPECT_EQ(controller.TypeName("tags"), "TSTRINGLIST");
    EXPECT_EQ(controller.TypeName("PHONES"), "TLIST");
    EXPECT_EQ(controller.Kind("nothing"), TypeKind::Unknown);
    EXPECT_EQ(controller.TypeName("nothing"), "");
}

// A failed case leaves the property as it was, so Id keeps 42 after "forty" fails. A text given
// for a char property keeps only its first character, so "Bueno" sets 'B'.
TEST(ObjectController, SetValueConvertsToThePropertysKindOrReportsFailure)
{
    TObjectController controller(TPerson::staticClassInfo());
    TPerson person;
    struct Case { const char* name; Variant value; bool failed; };
    const std::vector<Case> cases = {
        {"Id", Variant("42"), false},          // text holding a number
        {"Id", Variant("forty"), true},        // not a number: unchanged
        {"Weight", Variant(std::int32_t(3)), false},
        {"Grade", Variant("Bueno"), false},    // the first character
        {"Name", Variant(std::int32_t(7)), false},
        {"Name", Variant::null(), true},
        {"Missing", Variant(1), true},
        {"Address", Variant(std::int32_t(12345)), true},   // an address in an integer is refused
    };
    for (const Case& c : cases) EXPECT_EQ(controller.SetValue(person, c.name, c.value), c.failed) << c.name;
    EXPECT_EQ(person.Id, 42);
    EXPECT_EQ(person.Weight, 3.0);
    EXPECT_EQ(person.Grade, 'B');
    EXPECT_EQ(person.Name, "7");
    EXPECT_EQ(person.Address, nullptr);
}

// A TPerson offered for Address is refused and the earlier address stays; GetValue returns that
// address wrapped in the variant.
TEST(ObjectController, ObjectPropertiesTakeOnlyObjectsOfTheirClass)
{
    TObjectController controller(TPerson::staticClassInfo());
    TPerson person;
    auto address = std::make_shared<TAddress>();
    EXPECT_FALSE(controller.SetValue(person, "Address", Variant(ObjectRef(address))));
    EXPECT_EQ(person.Address, address);
    EXPECT_TRUE(controller.SetValue(person, "Address", Variant(ObjectRef(std::make_shared<TPerson>()))));
    EXPECT_EQ(person.Address, address);
    Variant value;
    EXPECT_FALSE(controller.GetValue(person, "address", value));
    EXPECT_EQ(value.objectAs<TAddress>(), address);
}

// The controller describes TPerson, so a TAddress is refused by both calls, and the variant keeps
// its 5.
TEST(ObjectController, RefusesObjectsOfAnotherClass)
{
    TObjectController controller(TPerson::staticClassInfo());
    TAddress address;
    Variant value(std::int32_t(5));
    EXPECT_TRUE(controller.GetValue(address, "Id", value));
    EXPECT_EQ(value, Variant(std::int32_t(5)));
    EXPECT_TRUE(controller.SetValue(address, "Id", Variant(1)));
}

} // namespace
} // namespace kv
