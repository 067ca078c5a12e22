// The log-on server's method table: 72 methods numbered from 1, five of them the wrapper's own.

#include "platform/logon/LogOnMethodTable.h"
#include "platform/logon/LogOnMethods.h"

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

// Words count an OleVariant by value as four; a dispatch call carries one variant per argument.
TEST(LogOnMethodTable, WordsAndArgumentsOfTheMethodsCallersName)
{
    struct Case { DispId number; int words; int arguments; LogOnResult result; };
    using R = LogOnResult;
    for (auto c : std::vector<Case>{
             {1, 8, 8, R::Boolean},          {method::LogOn, 10, 10, R::Boolean},
             {method::LogOnVariant1, 9, 9, R::Boolean}, {method::ChangeCompany, 2, 2, R::Boolean},
             {method::LogOff, 0, 0, R::None}, {method::WriteLogLine, 1, 1, R::None},
             {16, 1, 1, R::Variant},         {method::ServerGuidOf, 2, 2, R::Text},
             {method::ServerNameOf, 1, 1, R::Text}, {method::GetData, 2, 2, R::Variant},
             {method::Apply, 7, 4, R::Variant}, {method::GetDataPageEx, 12, 6, R::Variant},
             {method::GetDataPageXML, 2, 2, R::Variant}, {method::Execute, 6, 3, R::Variant},
             {method::GetLogOnStatus, 0, 0, R::Integer}, {method::GetUser, 0, 0, R::Object},
             {method::CurrentData, 0, 0, R::Object}, {method::GetSession, 0, 0, R::Object},
             {67, 4, 4, R::Boolean},         {method::ProductInfo, 0, 0, R::ProductInfo},
             {69, 3, 3, R::Boolean},         {method::Port, 0, 0, R::Integer}, {72, 0, 0, R::Integer}}) {
        const LogOnMethod* row = FindLogOnMethod(c.number);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->words, c.words) << c.number;
        EXPECT_EQ(row->arguments, c.arguments) << c.number;
        EXPECT_EQ(row->result, c.result) << c.number;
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
