/*
 * Checks the SHAPE parser on text: statements taken exactly, even with a "}" inside a quoted
 * literal, "?" counted, qualified RELATE columns cut to their last part, default chapter names
 * numbered by APPEND position, both spellings of a nested child, the refusal of COMPUTE and broken
 * text, and the first-word check of IsShapeCommand.
 */
#include "platform/shape/ShapeCommand.h"

#include <gtest/gtest.h>

namespace kv::shape {
namespace {

TEST(ShapeCommand, ReadsPiecesRelationsAndNames)
{
    // Leading blanks and lower-case shape are accepted; s.IdServer and SD.c are qualified columns.
    const ShapeCommand c = ShapeCommand::Parse(
        "  shape {Select * from Server Where x = '}' Order by NombreServer}  APPEND ( {Select * from ServerDominio "
        "where a = ?} AS SD RELATE s.IdServer TO IdServer, b TO SD.c )  as rsServerDominio, ({select 1 k} RELATE k TO k)");
    EXPECT_EQ(c.parent.statement, "Select * from Server Where x = '}' Order by NombreServer");
    ASSERT_EQ(c.children.size(), 2u);
    EXPECT_EQ(c.children[0].source.statement, "Select * from ServerDominio where a = ?");
    EXPECT_EQ(c.children[0].source.placeholders, 1);
    EXPECT_EQ(c.children[0].name, "rsServerDominio");
    ASSERT_EQ(c.children[0].relations.size(), 2u);
    EXPECT_EQ(c.children[0].relations[0].parentColumn, "IdServer");
    EXPECT_EQ(c.children[0].relations[1].childColumn, "c");
    // The second child names no chapter, so it takes its 1-based position.
    EXPECT_EQ(c.children[1].name, "Chapter2");
}

TEST(ShapeCommand, ReadsNestedShapeChildren)
{
    // In the bare form, AS n2 is taken by the inner child before the outer RELATE is read; in both
    // forms n1 names the outer chapter.
    for (const char* text : {"SHAPE {a} APPEND ((SHAPE {b} APPEND ({c} RELATE x TO y) AS n2) RELATE p TO q) AS n1",
                             "SHAPE {a} APPEND (SHAPE {b} APPEND ({c} RELATE x TO y) AS n2 RELATE p TO q) AS n1"}) {
        const ShapeCommand c = ShapeCommand::Parse(text);
        ASSERT_EQ(c.children.size(), 1u) << text;
        EXPECT_EQ(c.children[0].name, "n1");
        ASSERT_TRUE(c.children[0].source.shape) << text;
        const ShapeCommand& inner = *c.children[0].source.shape;
        EXPECT_EQ(inner.parent.statement, "b");
        ASSERT_EQ(inner.children.size(), 1u);
        EXPECT_EQ(inner.children[0].name, "n2");
        EXPECT_EQ(inner.children[0].source.statement, "c");
    }
}

TEST(ShapeCommand, RefusesComputeAndBrokenText)
{
    // Covers COMPUTE before and after APPEND, a missing "}", TO or ")", trailing words, a plain
    // select and empty text.
    for (const char* text : {"SHAPE {select * from t} COMPUTE COUNT(x) AS n BY k",
                             "SHAPE {a} APPEND ({b} RELATE x TO y) COMPUTE n", "SHAPE {select * from t",
                             "SHAPE {a} APPEND ({b} RELATE x y)", "SHAPE {a} APPEND ({b} RELATE x TO y",
                             "SHAPE {a} APPEND ({b} RELATE x TO y) AS n trailing words", "select 1", ""}) {
        EXPECT_THROW(ShapeCommand::Parse(text), EShapeError) << text;
    }
    try {
        ShapeCommand::Parse("SHAPE {select * from t} COMPUTE COUNT(x) AS n BY k");
    } catch (const EShapeError& e) {
        EXPECT_NE(std::string(e.Message()).find("COMPUTE is not supported"), std::string::npos);
    }
}

TEST(ShapeCommand, KnowsAShapeText)
{
    EXPECT_TRUE(IsShapeCommand(" \r\n shape{x}"));
    EXPECT_TRUE(IsShapeCommand("SHAPE {x}"));
    EXPECT_FALSE(IsShapeCommand("SHAPEX {x}"));
    EXPECT_FALSE(IsShapeCommand("select 'SHAPE'"));
}

} // namespace
} // namespace kv::shape
