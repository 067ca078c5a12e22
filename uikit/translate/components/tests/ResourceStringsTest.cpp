#include "uikit/translate/components/ResourceStrings.h"

#include "uikit/translate/components/ComponentTextTables.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// A resource string starts as its own text, takes any text and gets its own text back on reset;
// the same English text under two ids is two strings.
TEST(ResourceStrings, SetAndResetKeepEachIdApart) {
    ResourceStrings strings;
    strings.declare("grid.legendPositionDefault", "Default");
    strings.declare("grid.legendAlignmentDefault", "Default");
    EXPECT_EQ(strings.read("grid.legendPositionDefault"), "Default");

    strings.set("grid.legendPositionDefault", "Defecto");
    EXPECT_EQ(strings.read("grid.legendPositionDefault"), "Defecto");
    EXPECT_EQ(strings.read("grid.legendAlignmentDefault"), "Default");
    EXPECT_EQ(strings.ownText("grid.legendPositionDefault"), "Default");

    strings.set("grid.legendPositionDefault", "");
    EXPECT_EQ(strings.read("grid.legendPositionDefault"), "");
    strings.reset("grid.legendPositionDefault");
    EXPECT_EQ(strings.read("grid.legendPositionDefault"), "Default");
}

// An id nobody declared is a clear error on every operation, and changes nothing.
TEST(ResourceStrings, UnknownIdIsAClearError) {
    ResourceStrings strings;
    strings.declare("navBar.configureButtons", "Configure buttons");
    EXPECT_FALSE(strings.contains("navBar.nothing"));
    try {
        strings.read("navBar.nothing");
        FAIL() << "no error";
    } catch (const ResourceStringError& e) {
        EXPECT_STREQ(e.what(), "Unknown resource string \"navBar.nothing\"");
    }
    EXPECT_THROW(strings.set("navBar.nothing", "x"), ResourceStringError);
    EXPECT_THROW(strings.reset("navBar.nothing"), ResourceStringError);
    EXPECT_THROW(strings.ownText(""), ResourceStringError);
    EXPECT_EQ(strings.size(), 1u);
}

TEST(ResourceStrings, AnIdIsDeclaredOnce) {
    ResourceStrings strings;
    strings.declare("bars.ok", "OK");
    EXPECT_THROW(strings.declare("bars.ok", "Other"), ResourceStringError);
    EXPECT_EQ(strings.ownText("bars.ok"), "OK");
}

// The process's component texts hold every row of every table under its own id.
TEST(ResourceStrings, ComponentTextsHoldEveryTableRow) {
    std::size_t rows = 0;
    ResourceStrings& strings = ResourceStrings::components();
    for (const ComponentTextTable& table : componentTextTables()) {
        rows += table.texts.size();
        for (const ComponentText& text : table.texts)
            EXPECT_EQ(strings.ownText(text.id), text.english) << text.id;
    }
    EXPECT_EQ(strings.size(), rows);
}

} // namespace
} // namespace kv
