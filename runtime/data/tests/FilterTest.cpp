// The Filter grammar: comparisons, AND binding tighter than OR, parentheses, Null tests, quoted
// text, dates, LIKE, text ignoring case; bad text raises 3001 and keeps the previous filter.

#include "runtime/data/tests/TestRecordsets.h"

namespace kv::testing {
namespace {

// Each criterion replaces the previous filter on the same people() rows, and RecordCount must
// agree with the listed ids. Field names and text both compare ignoring case. A Null field matches
// "= Null" and no comparison with text. AND binds tighter than OR, so "Id = 1 OR Id = 2 AND Amount
// > 100" reads as Id = 1 OR (Id = 2 AND Amount > 100) and gives {1}. Text against a number field
// converts to a number, as "Amount > '15'" shows. Dates go between # in ISO or month/day/year
// form.
TEST(RecordsetFilter, CriteriaSelectTheRowsTheGrammarSays)
{
    struct Case { const char* criteria; std::vector<int> expected; };
    const std::vector<Case> cases{
        {"Id = 2", {2}},
        {"id=2", {2}},
        {"Id <> 2", {1, 3, 4, 5, 6}},
        {"Id < 3", {1, 2}},
        {"Id <= 3", {1, 2, 3}},
        {"Id > 4", {5, 6}},
        {"Id >= 5", {5, 6}},
        {"Name = 'ana'", {1}},
        {"Name = 'ANA MARÍA'", {5}},
        {"Name = 'O''Brien'", {4}},
        {"Name <> 'ana'", {2, 3, 4, 5}},          // a Null name is never unequal
        {"Name > 'B'", {2, 3, 4}},                 // ignoring case: "bruno" > "B"
        {"Name LIKE 'an*'", {1, 5}},
        {"Name like 'AN%'", {1, 5}},
        {"Name LIKE '*ar*'", {3, 5}},
        {"Name LIKE '%RI%'", {4}},               // "í" is no "i"
        {"Name LIKE 'carla'", {3}},
        {"Name LIKE '*'", {1, 2, 3, 4, 5}},
        {"Amount = null", {3}},
        {"Amount = NULL", {3}},
        {"Amount <> Null", {1, 2, 4, 5, 6}},
        {"Name = 'null'", {}},
        {"Amount >= 10.5", {1, 2, 5, 6}},
        {"Amount > '15'", {2, 5}},
        {"Amount < $10", {4}},
        {"Amount = 1.5E1", {6}},
        {"Amount > -1 AND Amount < 8", {4}},
        {"Born = #2020-01-31#", {1, 6}},
        {"Born = #1/31/2020#", {1, 6}},
        {"Born > #2020-02-01 00:00:00#", {5}},
        {"Born < #03/03/2018 12:00 PM#", {4}},
        {"[Full Name] LIKE 'ana*'", {1, 5}},
        {"[Full Name] = null", {4}},
        {"Id = 1 OR Id = 2 AND Amount > 100", {1}},
        {"Id = 2 AND Amount > 100 OR Id = 1", {1}},
        {"(Id = 1 OR Id = 2) AND Amount > 15", {2}},
        {"Id > 1 AND Id < 4 OR Id = 6", {2, 3, 6}},
        {"Id > 1 AND (Id < 4 OR Id = 6)", {2, 3, 6}},
        {"Id = 1 OR (Id = 3 AND (Name = 'carla' OR Name = 'x'))", {1, 3}},
        {"((Id = 4))", {4}},
        {"  Id   =   4  ", {4}},
        {"Id = 1 or Id = 5 and Name like 'ANA*'", {1, 5}},
        {"Id = 9", {}},
    };
    auto rs = people();
    for (const auto& c : cases) {
        rs->setFilter(c.criteria);
        EXPECT_EQ(ids(*rs), c.expected) << c.criteria;
        EXPECT_EQ(rs->RecordCount(), static_cast<std::int32_t>(c.expected.size())) << c.criteria;
    }
}

// Each refused text raises adErrInvalidArgument with the standard message. Filter() and the
// visible rows must stay exactly as "Id > 4" left them, so a failed parse never half-applies. The
// list covers missing operands, unknown fields, text against a number field, a LIKE wildcard at
// the start only or in the middle, Null with an ordering operator or LIKE, unbalanced brackets and
// quotes, a bad date, NOT, XOR and double quotes.
TEST(RecordsetFilter, BadCriteriaRaise3001AndKeepThePreviousFilter)
{
    const std::vector<const char*> bad{
        "Id =", "Id", "= 1", "Id = 'x'", "Nope = 1", "Name LIKE '*abc'", "Name LIKE 'a*c'",
        "Name LIKE 5", "Id > null", "Id LIKE null", "(Id = 1", "Id = 1)", "Name = 'abc", "Id = 1 AND",
        "Id == 1", "Id = #2020-13-45#", "Id = #2020-01-01", "NOT Id = 1", "Id = 1 XOR Id = 2",
        "Id = 1 2", "[Id = 1", "Name = \"x\"", "Id = 1a", "() ",
    };
    auto rs = people();
    rs->setFilter("Id > 4");
    for (const char* criteria : bad) {
        try {
            rs->setFilter(criteria);
            ADD_FAILURE() << "accepted: " << criteria;
        } catch (const EOleException& e) {
            EXPECT_EQ(e.ErrorCode(), adErrInvalidArgument) << criteria;
            EXPECT_EQ(e.Message(), kTextInvalidArgument) << criteria;
        }
        EXPECT_EQ(rs->Filter(), Variant("Id > 4")) << criteria;
        EXPECT_EQ(ids(*rs), (std::vector<int>{5, 6})) << criteria;
    }
}

// Setting "" clears the filter: Filter() then reads back as the integer adFilterNone rather than
// empty text, and the cursor returns to the first row. A filter that admits nothing leaves the
// cursor at BOF and EOF together.
TEST(RecordsetFilter, EmptyTextAndZeroClearTheFilterAndMoveToTheFirstRow)
{
    auto rs = people();
    rs->setFilter("Id >= 3");
    EXPECT_EQ(rs->Value("Id").toInt32(), 3);
    EXPECT_EQ(rs->Filter(), Variant("Id >= 3"));
    rs->setFilter("");
    EXPECT_EQ(rs->Value("Id").toInt32(), 1);
    EXPECT_EQ(rs->RecordCount(), 6);
    EXPECT_EQ(rs->Filter().type(), VT_I4);
    EXPECT_EQ(rs->Filter().toInt32(), adFilterNone);
    rs->setFilter("Id = 99");
    EXPECT_TRUE(rs->Bof());
    EXPECT_TRUE(rs->Eof());
    rs->setFilter(adFilterNone);
    EXPECT_EQ(rs->RecordCount(), 6);
}

// A number given as the filter must be one of the filter-group enum values. The values 4, 6 and -1
// raise, and so does the non-integer 1.5.
TEST(RecordsetFilter, FilterGroupValuesOutsideTheEnumRaise)
{
    auto rs = people();
    for (int group : {4, 6, -1}) EXPECT_EQ(oleErrorOf([&] { rs->setFilter(Variant(group)); }), adErrInvalidArgument) << group;
    EXPECT_EQ(oleErrorOf([&] { rs->setFilter(Variant(1.5)); }), adErrInvalidArgument);
}

// An array of bookmarks shows just those rows, in the recordset's order rather than the array's
// (b5 was listed first), and Filter() returns the array itself. A bookmark that names no row makes
// the whole array invalid.
TEST(RecordsetFilter, AnArrayOfBookmarksShowsThoseRows)
{
    auto rs = people();
    moveToId(*rs, 2);
    const Variant b2 = rs->Bookmark();
    moveToId(*rs, 5);
    const Variant b5 = rs->Bookmark();
    const Variant list = VarArrayOf({b5, b2});
    rs->setFilter(list);
    EXPECT_EQ(ids(*rs), (std::vector<int>{2, 5}));   // in the recordset's order
    EXPECT_TRUE(rs->Filter().isArray());
    EXPECT_EQ(oleErrorOf([&] { rs->setFilter(VarArrayOf({Variant(99.0)})); }), adErrInvalidArgument);
}

// The field's type decides how a literal converts. On the text field Code, 10 becomes "10", so
// "010" does not match. '09' compares as text, so "10" and "9" sort above it and "010" does not,
// which gives 2. Boolean literals are accepted in any case.
TEST(RecordsetFilter, TextInAFieldOfAnotherTypeComparesAsThatType)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Code", adVarChar, 10, kNullable);
    rs->Fields().Append("Flag", adBoolean, 0, kNullable);
    rs->Open();
    rs->LoadRow({Variant("10"), Variant(true)});
    rs->LoadRow({Variant("9"), Variant(false)});
    rs->LoadRow({Variant("010"), Variant(true)});
    rs->setFilter("Code = 10");   // the number becomes the text "10"
    EXPECT_EQ(rs->RecordCount(), 1);
    rs->setFilter("Code > '09'");   // text order
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->setFilter("Flag = True");
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->setFilter("Flag = false");
    EXPECT_EQ(rs->RecordCount(), 1);
}

// With fields "X" and "x", a criterion names the first one whatever its casing. So "X = 2" finds
// nothing, because the first field holds 1, and "x = 1" finds the row.
TEST(RecordsetFilter, DuplicateFieldNamesFilterOnTheFirst)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("X", adInteger);
    rs->Fields().Append("x", adInteger);
    rs->Open();
    rs->LoadRow({Variant(1), Variant(2)});
    rs->setFilter("X = 2");
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->setFilter("x = 1");
    EXPECT_EQ(rs->RecordCount(), 1);
}

} // namespace
} // namespace kv::testing
