// The log-on server's method table: 72 methods numbered from 1, five of them the wrapper's own.

#include "platform/logon/LogOnMethodTable.h"
#include "platform/logon/LogOnMethods.h"
#include "platform/logon/tests/PublishedLogOnMethods.h"

#include <gtest/gtest.h>

#include <set>

namespace kv::logon {
namespace {

TEST(LogOnMethodTable, HoldsSeventyTwoMethodsInOrderFiveOfThemOwn)
{
    const auto& rows = LogOnMethods();
    ASSERT_EQ(rows.size(), 72u);
    std::set<DispId> own;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].number, static_cast<DispId>(i + 1));
        EXPECT_EQ(FindLogOnMethod(rows[i].number), &rows[i]);
        if (rows[i].own) own.insert(rows[i].number);
    }
    EXPECT_EQ(own, (std::set<DispId>{method::GetData, method::Apply, method::GetDataPageEx, method::GetDataPageXML,
                                     method::Execute}));
    for (const DispId outside : {0, -1, 73, 1000}) EXPECT_EQ(FindLogOnMethod(outside), nullptr) << outside;
}

// Every one of the 72 rows as the interface publishes it: words (an OleVariant by value counts
// four), the arguments a dispatch call carries, the result, whether the wrapper keeps it, and the
// number its published name answers.
TEST(LogOnMethodTable, EveryRowIsTheInterfacesOwn)
{
    const auto& published = testing::PublishedLogOnMethods();
    ASSERT_EQ(published.size(), kLogOnMethodCount);
    for (std::size_t i = 0; i < published.size(); ++i) {
        const testing::PublishedMethod& want = published[i];
        ASSERT_EQ(want.number, static_cast<DispId>(i + 1)) << "the published list is out of order";
        const LogOnMethod* row = FindLogOnMethod(want.number);
        ASSERT_NE(row, nullptr) << want.number;
        EXPECT_EQ(int{row->words}, want.words) << want.number;
        EXPECT_EQ(int{row->arguments}, want.arguments) << want.number;
        EXPECT_EQ(row->result, want.result) << want.number;
        EXPECT_EQ(row->own, want.own) << want.number;
        if (want.name) {
            EXPECT_EQ(row->name, want.name) << want.number;
            EXPECT_EQ(LogOnMethodNumber(want.name), want.number) << want.name;
        }
    }
}

TEST(LogOnMethodTable, NamesAnswerTheNumbersOfLogOnMethods)
{
    struct Case { const char* name; DispId number; };
    for (auto c : {Case{"LogOn", method::LogOn}, Case{"logoff", method::LogOff}, Case{"GETDATA", method::GetData},
                   Case{"Execute", method::Execute}, Case{"GetCompany", method::GetCompany},
                   Case{"Port", method::Port}, Case{"Nada", DISPID_UNKNOWN}, Case{"", DISPID_UNKNOWN}})
        EXPECT_EQ(LogOnMethodNumber(c.name), c.number) << c.name;
}

} // namespace
} // namespace kv::logon
