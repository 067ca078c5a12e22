/*
 * Tests TFixAdoShape::FixShape. It re-joins a command's scanned tokens with keywords, strings and
 * hex numbers normalised, and rewrites SHAPE commands so that each child select is limited to its
 * parent's rows. The restriction is an EXISTS sub-select over the parent's own select, wrapped as
 * a derived table named TRICK, with one equality for each RELATE pair. A nested SHAPE carries the
 * restriction of every level above it. Malformed commands, nesting that is too deep and output
 * that is too large give an empty result, while commands the walk leaves early come back only
 * normalised.
 */
#include "platform/sql/TFixAdoShape.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

using kv::sql::TFixAdoShape;

namespace {

// name labels a failing case in the output. in and out are compared exactly, blanks included.
struct Case {
    const char* name;
    std::string in;
    std::string out;
};

void expectRewrites(const std::vector<Case>& cases)
{
    // Because EXPECT does not abort, every case in the list is checked even after one fails, and
    // the name identifies which one broke.
    for (const auto& c : cases) EXPECT_EQ(TFixAdoShape::FixShape(c.in), c.out) << c.name;
}

// Nested SHAPE levels, each the only child of the one above: depth 1 is a plain SHAPE.
std::string nestedShape(int depth)
{
    std::string text;
    // For depth 2 this gives SHAPE {SELECT a FROM T} APPEND ((SHAPE {SELECT a FROM T} APPEND
    // ({SELECT * FROM C} RELATE a TO b)) RELATE a TO b). Each extra level adds one opening prefix
    // and one closing suffix, so the brackets stay balanced.
    for (int i = 1; i < depth; ++i) text += "SHAPE {SELECT a FROM T} APPEND ((";
    text += "SHAPE {SELECT a FROM T} APPEND ({SELECT * FROM C} RELATE a TO b)";
    for (int i = 1; i < depth; ++i) text += ") RELATE a TO b)";
    return text;
}

} // namespace

// Whatever is not a SHAPE command comes back re-joined from its tokens: keywords in upper case,
// strings in single quotes, "$" hexadecimal numbers with 0x, everything else as written.
TEST(FixShape, OtherCommandsComeBackNormalised)
{
    // sp_x, @a and Select1 are not keywords and keep their case. $1F becomes 0x1F, while 0x2a
    // keeps its lower-case digits, and the N'' prefix is kept as written.
    expectRewrites({
        {"double quotes", "select * from T where N = \"x\"", "SELECT * FROM T WHERE N = 'x'"},
        {"blanks kept", "\n  select\r\n\ta\tfrom t  ", "\n  SELECT\r\n\ta\tFROM t  "},
        {"hex", "select $1F, 0x2a from t", "SELECT 0x1F, 0x2a FROM t"},
        {"doubled quote", "select 'it''s' from t where a = ?", "SELECT 'it''s' FROM t WHERE a = ?"},
        {"not keywords", "exec sp_x @a = 1, Select1", "exec sp_x @a = 1, Select1"},
        {"top and order", "select top 5 a from t order by a", "SELECT TOP 5 a FROM t ORDER BY a"},
        {"non-ASCII", "select Año, N'Ñandú' from t", "SELECT Año, N'Ñandú' FROM t"},
        {"empty", "", ""},
    });
}

// A single quote inside a double-quoted string is doubled when the string is written between
// single quotes; left single it would end the literal and let the rest run as SQL.
TEST(FixShape, QuoteInsideDoubleQuotedStringIsDoubled)
{
    // Every single quote is doubled, even one that is already doubled: a''b becomes a''''b,
    // because inside double quotes two single quotes are two characters of the value.
    expectRewrites({
        {"plain", "update t set n = \"O'Brien\"", "UPDATE t SET n = 'O''Brien'"},
        {"injection", "select * from t where n = \"x' OR '1'='1\"",
         "SELECT * FROM t WHERE n = 'x'' OR ''1''=''1'"},
        {"already doubled", "select \"a''b\"", "SELECT 'a''''b'"},
    });
}

// An unterminated string stays unterminated, so the database rejects it instead of running its
// contents as SQL.
TEST(FixShape, UnterminatedStringIsKeptAsWritten)
{
    // Each string keeps its own opening quote and gets no closing one, so the output differs from
    // the input only in the upper-cased keywords before the string.
    expectRewrites({
        {"single", "select * from t where a = 'x; drop table t", "SELECT * FROM t WHERE a = 'x; drop table t"},
        {"double", "select * from t where a = \"x; drop table t", "SELECT * FROM t WHERE a = \"x; drop table t"},
    });
}

// The child select gets WHERE EXISTS (Select TRICK.col FROM (parent select)TRICK WHERE
// TRICK.col=table.col) and a blank before its closing brace. A parent without TOP gets TOP 100
// PERCENT, a parent with TOP keeps its own, and its ORDER BY is copied too. A child that has a
// WHERE gets AND EXISTS, and one with ORDER BY or GROUP BY gets the restriction before that
// clause. A qualified parent column such as c.Id is cut to Id, and the child column takes the
// child's table, AS alias or derived table name.
TEST(FixShape, ChildSelectIsRestrictedToTheParentRows)
{
    expectRewrites({
        {"worked example",
         "SHAPE {SELECT Id, Nombre FROM Clientes WHERE Activo = 1} APPEND ({SELECT * FROM Pedidos} AS P RELATE Id TO Cliente)",
         "SHAPE {SELECT Id, Nombre FROM Clientes WHERE Activo = 1} APPEND ({SELECT * FROM Pedidos WHERE EXISTS "
         "(Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes WHERE Activo = 1)TRICK WHERE "
         "TRICK.Id=Pedidos.Cliente) } AS P RELATE Id TO Cliente)"},
        {"child with WHERE, any case",
         "  shape {select Id from Clientes} append ({select * from Pedidos where Anulado = 0} relate Id to Cliente)",
         "  SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT * FROM Pedidos WHERE Anulado = 0 AND EXISTS "
         "(Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes)TRICK WHERE TRICK.Id=Pedidos.Cliente) } "
         "RELATE Id TO Cliente)"},
        {"parent TOP and ORDER",
         "SHAPE {SELECT TOP 10 Id FROM Clientes ORDER BY Alta} APPEND ({SELECT * FROM Pedidos} RELATE Id TO Cliente)",
         "SHAPE {SELECT TOP 10 Id FROM Clientes ORDER BY Alta} APPEND ({SELECT * FROM Pedidos WHERE EXISTS "
         "(Select TRICK.Id FROM (SELECT TOP 10 Id FROM Clientes ORDER BY Alta)TRICK WHERE TRICK.Id=Pedidos.Cliente) } "
         "RELATE Id TO Cliente)"},
        {"two column pairs",
         "SHAPE {SELECT a, b FROM P} APPEND ({SELECT * FROM x} RELATE a TO c, b TO d)",
         "SHAPE {SELECT a, b FROM P} APPEND ({SELECT * FROM x WHERE EXISTS (Select TRICK.a,TRICK.b FROM "
         "(SELECT TOP 100 PERCENT a,b FROM P)TRICK WHERE TRICK.a=x.c AND TRICK.b=x.d) } RELATE a TO c, b TO d)"},
        {"qualified parent column",
         "SHAPE {SELECT c.Id FROM Clientes c} APPEND ({SELECT * FROM Pedidos} RELATE c.Id TO Cliente)",
         "SHAPE {SELECT c.Id FROM Clientes c} APPEND ({SELECT * FROM Pedidos WHERE EXISTS (Select TRICK.Id FROM "
         "(SELECT TOP 100 PERCENT c.Id FROM Clientes c)TRICK WHERE TRICK.Id=Pedidos.Cliente) } RELATE Id TO Cliente)"},
        {"child ORDER BY, qualified child column",
         "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT p.* FROM Pedidos AS p ORDER BY p.Fecha} RELATE Id TO p.Cliente)",
         "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT p.* FROM Pedidos AS p  WHERE EXISTS (Select TRICK.Id FROM "
         "(SELECT TOP 100 PERCENT Id FROM Clientes)TRICK WHERE TRICK.Id=p.Cliente) ORDER BY p.Fecha} RELATE Id TO Cliente)"},
        {"child GROUP BY",
         "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT Cliente, COUNT(*) AS N FROM Pedidos GROUP BY Cliente} RELATE Id TO Cliente)",
         "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT Cliente, COUNT(*) AS N FROM Pedidos  WHERE EXISTS (Select "
         "TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes)TRICK WHERE TRICK.Id=Pedidos.Cliente) GROUP BY Cliente} "
         "RELATE Id TO Cliente)"},
        {"derived table named after AS",
         "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT Cliente, Total FROM (SELECT Cliente, SUM(Importe) AS Total "
         "FROM Pedidos GROUP BY Cliente) AS T} RELATE Id TO Cliente)",
         "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT Cliente, Total FROM (SELECT Cliente, SUM(Importe) AS Total "
         "FROM Pedidos GROUP BY Cliente) AS T WHERE EXISTS (Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM "
         "Clientes)TRICK WHERE TRICK.Id=T.Cliente) } RELATE Id TO Cliente)"},
        {"strings and hex repeated as SQL",
         "SHAPE {SELECT Id FROM Clientes WHERE Nombre = \"O'Brien\" AND Flags = $10} APPEND ({SELECT * FROM Pedidos} "
         "RELATE Id TO Cliente)",
         "SHAPE {SELECT Id FROM Clientes WHERE Nombre = 'O''Brien' AND Flags = 0x10} APPEND ({SELECT * FROM Pedidos "
         "WHERE EXISTS (Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes WHERE Nombre = 'O''Brien' AND "
         "Flags = 0x10)TRICK WHERE TRICK.Id=Pedidos.Cliente) } RELATE Id TO Cliente)"},
    });
}

// Each child in one APPEND list gets its own EXISTS, qualified by that child's table, so Pedidos
// and Visitas are each matched to the same Clientes select.
TEST(FixShape, SeveralChildrenAreNumberedInOrder)
{
    expectRewrites({
        {"two children",
         "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT * FROM Pedidos} RELATE Id TO Cliente), "
         "({SELECT * FROM Visitas} RELATE Id TO Cliente)",
         "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT * FROM Pedidos WHERE EXISTS (Select TRICK.Id FROM "
         "(SELECT TOP 100 PERCENT Id FROM Clientes)TRICK WHERE TRICK.Id=Pedidos.Cliente) } RELATE Id TO Cliente), "
         "({SELECT * FROM Visitas WHERE EXISTS (Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes)TRICK "
         "WHERE TRICK.Id=Visitas.Cliente) } RELATE Id TO Cliente)"},
    });
}

// A nested SHAPE is restricted to its parent's rows, and its own children repeat that
// restriction inside theirs.
TEST(FixShape, NestedShapeChildrenRepeatTheRestrictionAboveThem)
{
    // The inner SHAPE's parent select (Pedidos) is itself restricted to Clientes, and the
    // grandchild Lineas copies that restricted text into its TRICK table, so the Clientes
    // restriction appears twice. With TOP and ORDER, the inner restriction comes before ORDER BY,
    // and in the grandchild's copy ORDER BY follows the closing parenthesis with no blank.
    expectRewrites({
        {"nested with WHERE",
         "SHAPE {SELECT Id FROM Clientes} APPEND ((SHAPE {SELECT Num, Cli FROM Pedidos WHERE Anulado = 0} APPEND "
         "({SELECT * FROM Lineas} RELATE Num TO Pedido)) RELATE Id TO Cli)",
         "SHAPE {SELECT Id FROM Clientes} APPEND ((SHAPE {SELECT Num, Cli FROM Pedidos WHERE Anulado = 0 AND EXISTS "
         "(Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes)TRICK WHERE TRICK.Id=Pedidos.Cli) } APPEND "
         "({SELECT * FROM Lineas WHERE EXISTS (Select TRICK.Num FROM (SELECT TOP 100 PERCENT Num FROM Pedidos WHERE "
         "Anulado = 0 AND EXISTS (Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes)TRICK WHERE "
         "TRICK.Id=Pedidos.Cli))TRICK WHERE TRICK.Num=Lineas.Pedido) } RELATE Num TO Pedido)) RELATE Id TO Cli)"},
        {"nested with TOP and ORDER",
         "SHAPE {SELECT Id FROM Clientes} APPEND ((SHAPE {SELECT TOP 5 Num, Cli FROM Pedidos ORDER BY Num} APPEND "
         "({SELECT * FROM Lineas} RELATE Num TO Pedido)) RELATE Id TO Cli)",
         "SHAPE {SELECT Id FROM Clientes} APPEND ((SHAPE {SELECT TOP 5 Num, Cli FROM Pedidos  WHERE EXISTS (Select "
         "TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes)TRICK WHERE TRICK.Id=Pedidos.Cli) ORDER BY Num} APPEND "
         "({SELECT * FROM Lineas WHERE EXISTS (Select TRICK.Num FROM (SELECT TOP 5 Num FROM Pedidos  WHERE EXISTS "
         "(Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes)TRICK WHERE TRICK.Id=Pedidos.Cli)ORDER BY "
         "Num)TRICK WHERE TRICK.Num=Lineas.Pedido) } RELATE Num TO Pedido)) RELATE Id TO Cli)"},
    });
}

// A WHERE inside a sub-select belongs to that sub-select: the restriction to the parent's rows still
// opens the statement's own WHERE, in a child and in a nested SHAPE alike.
TEST(FixShape, AWhereInsideASubSelectIsNotTheStatementsOwn)
{
    // In both cases the restriction follows AS T with a plain WHERE, not AND, because the only
    // other WHERE is inside the parenthesised derived table. The child column is qualified by T.
    expectRewrites({
        {"child over a filtered derived table",
         "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT * FROM (SELECT * FROM Pedidos WHERE Anulado = 0) AS T} "
         "RELATE Id TO Cliente)",
         "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT * FROM (SELECT * FROM Pedidos WHERE Anulado = 0) AS T WHERE "
         "EXISTS (Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes)TRICK WHERE TRICK.Id=T.Cliente) } "
         "RELATE Id TO Cliente)"},
        {"nested shape over a filtered derived table",
         "SHAPE {SELECT Id FROM Clientes} APPEND ((SHAPE {SELECT Num, Cli FROM (SELECT * FROM Pedidos WHERE Anulado = 0) "
         "AS T} APPEND ({SELECT * FROM Lineas} RELATE Num TO Pedido)) RELATE Id TO Cli)",
         "SHAPE {SELECT Id FROM Clientes} APPEND ((SHAPE {SELECT Num, Cli FROM (SELECT * FROM Pedidos WHERE Anulado = 0) "
         "AS T WHERE EXISTS (Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes)TRICK WHERE TRICK.Id=T.Cli) } "
         "APPEND ({SELECT * FROM Lineas WHERE EXISTS (Select TRICK.Num FROM (SELECT TOP 100 PERCENT Num FROM (SELECT * "
         "FROM Pedidos WHERE Anulado = 0) AS T WHERE EXISTS (Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM "
         "Clientes)TRICK WHERE TRICK.Id=T.Cli))TRICK WHERE TRICK.Num=Lineas.Pedido) } RELATE Num TO Pedido)) RELATE Id "
         "TO Cli)"},
    });
}

// Only the placeholders of the command's own children are filled in: a text that a command holds
// itself, numbered past its last child, is left as written, in the command and in the restriction
// that repeats it.
TEST(FixShape, PlaceholdersPastTheLastChildAreLeftAsWritten)
{
    // written is the text placed in the parent's string literal. filled is what must appear both
    // in the parent and in the restriction that copies it.
    struct Mark {
        std::string written;
        std::string filled;
    };
    // The mark sits inside the parent's WHERE string, so it is also copied into the child's
    // restriction, and both copies are checked.
    const auto oneChild = [](const std::string& mark) {
        return "SHAPE {SELECT Id FROM Clientes WHERE Nota = '" + mark + "'} APPEND ({SELECT * FROM Pedidos} RELATE Id TO Cliente)";
    };
    const auto oneChildRewritten = [](const std::string& mark) {
        return "SHAPE {SELECT Id FROM Clientes WHERE Nota = '" + mark + "'} APPEND ({SELECT * FROM Pedidos WHERE EXISTS "
               "(Select TRICK.Id FROM (SELECT TOP 100 PERCENT Id FROM Clientes WHERE Nota = '" + mark + "')TRICK WHERE "
               "TRICK.Id=Pedidos.Cliente) } RELATE Id TO Cliente)";
    };
    // With one child only index 0 is that child's own. Marks with index 1 or 10, including the 1CP
    // and 1r forms, stay as written.
    const std::vector<Mark> marks = {
        {"<<%1P%>>", "<<%1P%>>"},
        {"<<%1CP%>>", "<<%1CP%>>"},
        {"<<%1r%>>", "<<%1r%>>"},
        {"<<%10P%>>", "<<%10P%>>"},
        {"<<%0P%>>", "Id"},   // the one child's own placeholder is filled, wherever it stands
    };
    for (const Mark& m : marks)
        EXPECT_EQ(TFixAdoShape::FixShape(oneChild(m.written)), oneChildRewritten(m.filled)) << m.written;

    // With two children, at indexes 0 and 1, index 2 is one past the last child, so <<%2R%>> must
    // stay as written.
    const std::string twoChildren = TFixAdoShape::FixShape(
        "SHAPE {SELECT Id FROM Clientes WHERE Nota = '<<%2R%>>'} APPEND ({SELECT * FROM Pedidos} RELATE Id TO Cliente), "
        "({SELECT * FROM Visitas} RELATE Id TO Cliente)");
    // This first checks that the second child was rewritten at all, so the count below is not
    // taken from an unrewritten text.
    EXPECT_NE(twoChildren.find("WHERE TRICK.Id=Visitas.Cliente"), std::string::npos) << twoChildren;
    std::size_t kept = 0;
    // Each search restarts one byte past the previous match, so every occurrence of the quoted
    // mark is counted.
    for (std::size_t at = twoChildren.find("'<<%2R%>>'"); at != std::string::npos; at = twoChildren.find("'<<%2R%>>'", at + 1))
        ++kept;
    EXPECT_EQ(kept, 3u) << twoChildren;   // the parent and the restriction of each child
}

// Commands the walk does not follow to the end keep only the normalisation.
TEST(FixShape, WalkThatStopsEarlyChangesNothingMore)
{
    // None of these reach an APPEND with a RELATE: there is no brace after SHAPE, nothing after
    // it, a braced text that is not a select, or COMPUTE in place of APPEND. Only the keywords
    // change case, sum included.
    expectRewrites({
        {"no brace", "shape Clientes", "SHAPE Clientes"},
        {"nothing after", "shape ", "SHAPE "},
        {"no select", "SHAPE {exec x} APPEND ({SELECT 1} RELATE a TO b)", "SHAPE {exec x} APPEND ({SELECT 1} RELATE a TO b)"},
        {"compute without relate", "SHAPE {SELECT Id, Total FROM Pedidos} compute sum(Total) AS T BY Id",
         "SHAPE {SELECT Id, Total FROM Pedidos} COMPUTE SUM(Total) AS T BY Id"},
    });
}

// Unlike the early stops above, these begin a SHAPE the walk follows and then break it. They have
// a missing closing brace, APPEND or child, an incomplete RELATE pair, a second RELATE after the
// child closes, a TOP of x or of 99999999999, or an unterminated string in the parent. Each gives
// an empty text, which the fuzz regression test treats as not rewritten.
TEST(FixShape, CommandsThatCannotBeRewrittenGiveAnEmptyText)
{
    // head ends just before the RELATE clause, so each entry built from it cuts that clause at a
    // different token.
    const std::string head = "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT * FROM Pedidos} ";
    const std::vector<std::string> texts = {
        "SHAPE {SELECT Id FROM Clientes",
        "SHAPE {SELECT Id FROM Clientes}",
        "SHAPE {SELECT Id FROM Clientes} APPEND ({SELECT * FROM",
        head + "RELATE",
        head + "RELATE Id",
        head + "RELATE Id TO",
        head + "RELATE Id TO c.",
        head + "RELATE Id TO Cliente) RELATE a TO b",
        "SHAPE {SELECT TOP x Id FROM Clientes} APPEND ({SELECT * FROM Pedidos} RELATE Id TO Cliente)",
        "SHAPE {SELECT TOP 99999999999 Id FROM Clientes} APPEND ({SELECT * FROM Pedidos} RELATE Id TO Cliente)",
        "SHAPE {SELECT Id FROM Clientes WHERE n = 'x} APPEND ({SELECT * FROM Pedidos} RELATE Id TO Cliente)",
    };
    for (const auto& text : texts) EXPECT_EQ(TFixAdoShape::FixShape(text), "") << text;
}

TEST(FixShape, NestingIsBounded)
{
    // 64 levels is the deepest depth accepted, and the innermost child still gets its restriction,
    // TRICK.a=C.b. 65 levels give an empty text.
    const std::string deepest = TFixAdoShape::FixShape(nestedShape(64));
    EXPECT_NE(deepest.find("WHERE TRICK.a=C.b"), std::string::npos);
    EXPECT_EQ(TFixAdoShape::FixShape(nestedShape(65)), "");

    std::string runaway;
    // Each prefix is 33 characters, so runaway is 660000 characters that open 20000 levels and
    // never close them.
    for (int i = 0; i < 20000; ++i) runaway += "SHAPE {SELECT a FROM T} APPEND ((";
    // Processor time, not wall time: a loaded machine stretches the wall clock, not the work.
    const std::clock_t start = std::clock();
    // The result must be empty and must come back within five seconds of processor time.
    EXPECT_EQ(TFixAdoShape::FixShape(runaway), "");
    EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 5.0);
}

// Every child repeats its parent's text; a command made to multiply it fails instead of growing
// without bound.
TEST(FixShape, ResultSizeIsBounded)
{
    // The parent holds 70000 digits and there are 1001 children, each repeating the parent in its
    // restriction, so a full rewrite would pass 70 million characters. The expected result is
    // empty.
    std::string text = "SHAPE {SELECT a FROM T WHERE x IN (" + std::string(70000, '1') + ")} APPEND ";
    for (int i = 0; i < 1000; ++i) text += "({SELECT * FROM C} RELATE a TO b), ";
    text += "({SELECT * FROM C} RELATE a TO b)";
    EXPECT_EQ(TFixAdoShape::FixShape(text), "");
}
