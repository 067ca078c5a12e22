/*
 * Checks that the name-based exception classes report their most derived name through a base
 * reference, answer ancestry by name regardless of case, and keep their error codes and source.
 */
#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Handlers map failures by the exact class name and test ancestry by name, ignoring case.
TEST(Exceptions, ClassNameIsTheMostDerivedName)
{
    const EZeroDivide e("division");
    const Exception& base = e;
    EXPECT_STREQ(base.ClassName(), "EZeroDivide");
    EXPECT_EQ(base.Message(), "division");
    EXPECT_STREQ(base.what(), "division");
}

TEST(Exceptions, AncestryIsAnsweredByName)
{
    struct Case { const char* name; bool inherits; };
    const EOleException e("fallo", int32_t(0x80040E2F), "Proveedor");
    // "eolesyserror" checks case folding, and "EOle" fails because a prefix alone does not match.
    for (auto c : std::vector<Case>{{"EOleException", true}, {"eolesyserror", true}, {"EOleError", true},
                                    {"Exception", true}, {"EDatabaseError", false}, {"EOle", false}})
        EXPECT_EQ(e.InheritsFrom(c.name), c.inherits) << c.name;
    EXPECT_EQ(e.ErrorCode(), int32_t(0x80040E2F));
    EXPECT_EQ(e.Source(), "Proveedor");
}

TEST(Exceptions, CodeCarryingClassesKeepTheirCode)
{
    const EOSError e("denied", 13);
    EXPECT_EQ(e.ErrorCode(), 13u);
    // The code-carrying macro chains InheritsFrom like the plain one does.
    EXPECT_TRUE(EWin32Error("x", 5).InheritsFrom("EOSError"));
}

} // namespace
} // namespace kv
