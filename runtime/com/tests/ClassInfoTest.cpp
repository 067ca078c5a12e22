/*
 * Tests the reflection registry with a sample class that has integer, text, character and
 * string-list properties plus an initializer. The tests check lookup by name ignoring case,
 * refusal of a second description under a taken name, property order and kinds, accessors reading
 * and writing the object, and shared object properties.
 */
#include "runtime/com/ClassInfo.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class TSample final : public PublishedObject {
public:
    static const ClassInfo& staticClassInfo()
    {
        static const ClassInfo info = ClassBuilder<TSample>("TSample")
                                          .integer("Count", &TSample::Count)
                                          .text("Caption", &TSample::Caption)
                                          .character("Mark", &TSample::Mark)
                                          .stringList("Lines", &TSample::Lines)
                                          .initialize(&TSample::Initialize)
                                          .build();
        return info;
    }
    const ClassInfo& classInfo() const noexcept override { return staticClassInfo(); }
    void Initialize() { Caption = "initialized"; }

    std::int32_t Count = 0;
    std::string Caption;
    char Mark = ' ';
    std::shared_ptr<StringList> Lines;
};
KV_REGISTER_CLASS(TSample);

TEST(ClassRegistry, FindsARegisteredClassByNameIgnoringCase)
{
    EXPECT_EQ(ClassRegistry::find("tsample"), &TSample::staticClassInfo());
    EXPECT_EQ(ClassRegistry::find("TSAMPLE"), &TSample::staticClassInfo());
    // A name that only begins with a registered one is not found.
    EXPECT_EQ(ClassRegistry::find("TSampleX"), nullptr);
    // tlist is found because the runtime registers ObjectList under TList.
    EXPECT_NE(ClassRegistry::find("tlist"), nullptr);
}

TEST(ClassRegistry, RefusesAnotherClassUnderATakenName)
{
    static const ClassInfo impostor = ClassBuilder<TSample>("TSAMPLE").build();
    ClassRegistry::add(TSample::staticClassInfo());   // the same description again is fine
    // The impostor's name differs from TSample only in case, and that alone makes it collide.
    EXPECT_THROW(ClassRegistry::add(impostor), EInvalidOperation);
}

TEST(ClassInfo, DescribesPropertiesInDeclarationOrderAndFindsThemIgnoringCase)
{
    const ClassInfo& info = TSample::staticClassInfo();
    ASSERT_EQ(info.properties().size(), 4u);
    EXPECT_EQ(info.properties()[0].kind, TypeKind::Integer);
    // Index 2 is Mark, the third builder call, showing properties keep their declaration order.
    EXPECT_EQ(info.properties()[2].kind, TypeKind::Char);
    const PropertyInfo* lines = info.findProperty("LINES");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->kind, TypeKind::Class);
    EXPECT_EQ(lines->typeName, "TStringList");
    EXPECT_EQ(info.findProperty("Missing"), nullptr);
}

TEST(ClassInfo, AccessorsReadAndWriteTheObject)
{
    const ClassInfo& info = TSample::staticClassInfo();
    PublishedRef object = info.create();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->className(), "TSample");
    // Lower-case names reach Count, Caption and Mark, since property lookup ignores case too.
    info.findProperty("count")->set(*object, Variant(std::int32_t(7)));
    info.findProperty("caption")->set(*object, Variant("año"));
    info.findProperty("mark")->set(*object, Variant("Ñandú"));
    auto& sample = static_cast<TSample&>(*object);
    EXPECT_EQ(sample.Count, 7);
    EXPECT_EQ(sample.Caption, "año");
    EXPECT_EQ(sample.Mark, '\xD1');   // the first character, as Latin-1
    // Reading back yields a one-character text, the stored Latin-1 byte converted to UTF-8 again.
    EXPECT_EQ(info.findProperty("mark")->get(*object), Variant("Ñ"));
    EXPECT_TRUE(info.hasInitialize());
    // initialize runs the function given to the builder, overwriting the caption set above.
    info.initialize(*object);
    EXPECT_EQ(sample.Caption, "initialized");
}

TEST(ClassInfo, ObjectPropertiesHoldSharedObjectsOrNothing)
{
    const ClassInfo& info = TSample::staticClassInfo();
    auto sample = std::make_shared<TSample>();
    auto lines = std::make_shared<StringList>();
    lines->Lines = {"a", "b"};
    const PropertyInfo* p = info.findProperty("Lines");
    p->set(*sample, Variant(ObjectRef(lines)));
    EXPECT_EQ(sample->Lines, lines);
    EXPECT_EQ(p->get(*sample).objectAs<StringList>(), lines);
    // An empty object reference clears the property to nullptr.
    p->set(*sample, Variant(ObjectRef()));
    EXPECT_EQ(sample->Lines, nullptr);
}

} // namespace
} // namespace kv
