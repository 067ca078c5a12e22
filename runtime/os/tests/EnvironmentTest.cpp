/*
 * Checks the kv::os environment helpers against variables that ScopedEnv sets for one test only:
 * plain lookups, %NAME% expansion and the KOVEX_ROOT setting.
 */
#include "runtime/os/Os.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

using kv::os::testing::ScopedEnv;

TEST(Environment, SetEmptyAndUnsetVariablesDiffer)
{
    ScopedEnv set("KV_TEST_SET", "valor");
    ScopedEnv empty("KV_TEST_EMPTY", "");
    // std::nullopt removes the variable for this scope, and the lookup must tell that apart from
    // the empty value set on the line above.
    ScopedEnv unset("KV_TEST_UNSET", std::nullopt);
    EXPECT_EQ(kv::os::environmentVariable("KV_TEST_SET"), "valor");
    EXPECT_EQ(kv::os::environmentVariable("KV_TEST_EMPTY"), "");
    EXPECT_EQ(kv::os::environmentVariable("KV_TEST_UNSET"), std::nullopt);
    // A name that cannot exist must not answer for a shorter one.
    EXPECT_EQ(kv::os::environmentVariable(std::string_view("KV_TEST_SET\0X", 13)), std::nullopt);
    // A name that contains '=' matches nothing, even though it reads like the start of the
    // KV_TEST_SET=valor entry.
    EXPECT_EQ(kv::os::environmentVariable("KV_TEST_SET=valor"), std::nullopt);
}

TEST(Environment, ExpandsEveryReference)
{
    ScopedEnv a("KV_A", "uno");
    ScopedEnv b("KV_B", "dos");
    ScopedEnv unset("KV_UNSET", std::nullopt);
    struct Case { std::string in, out; };
    for (const auto& c : std::vector<Case>{
             {"%KV_A%/x/%KV_B%", "uno/x/dos"},
             {"%KV_A%%KV_A%", "unouno"},
             {"a%KV_UNSET%b", "ab"},
             {"100%% seguro", "100%% seguro"},
             {"sin cierre %KV_A", "sin cierre %KV_A"},
             {"%KV_A%: 50%", "uno: 50%"},
             {"", ""},
         })
        EXPECT_EQ(kv::os::expandEnvironment(c.in), c.out) << c.in;
}

TEST(Environment, KovexRootIsSetOnlyWhenNotEmpty)
{
    {
        ScopedEnv root("KOVEX_ROOT", "/srv/kovex");
        EXPECT_EQ(kv::os::kovexRoot(), std::filesystem::path("/srv/kovex"));
    }
    {
        ScopedEnv root("KOVEX_ROOT", "");
        // An empty KOVEX_ROOT counts the same as no setting.
        EXPECT_EQ(kv::os::kovexRoot(), std::nullopt);
    }
}
