// The names and callers vostreld's back-off counts: a user by its id whatever spelling reached it,
// an unknown name as the dictionary matches names, and the caller as the transport proved it.

#include "server/objects/SignOnBackOff.h"

#include "runtime/complus/ObjectContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::objects {
namespace {

// Unknown names are matched as the dictionary matches names: domain and user trimmed, ignoring
// case, per installation (ignoring case). A user counts under its id, whatever name reached it.
TEST(SignOnBackOffNames, NamesCountAsTheDictionaryMatchesThem)
{
    struct Case { const char* installation; const char* domain; const char* user; bool same; };
    for (const Case& c : std::vector<Case>{{"DEMO01/001", "KOVEX", "nadie", true},
                                           {" demo01/001", " kovex ", " NADIE ", true},
                                           {"DEMO01/001", "KOVEX", "nadie2", false},
                                           {"DEMO01/001", "OTRO", "nadie", false},
                                           {"DEMO02/001", "KOVEX", "nadie", false}}) {
        const guard::GuessedName name = GuessedUnknownName(c.installation, c.domain, c.user);
        EXPECT_FALSE(name.known);
        EXPECT_EQ(name.key == GuessedUnknownName("DEMO01/001", "KOVEX", "nadie").key, c.same)
            << c.installation << "|" << c.domain << "|" << c.user;
    }
    const guard::GuessedName ana = GuessedUser(SignOnUser{"DEMO01/001", 2, false});
    EXPECT_TRUE(ana.known);
    EXPECT_EQ(ana.key, GuessedUser(SignOnUser{"demo01/001", 2, false}).key);
    EXPECT_NE(ana.key, GuessedUser(SignOnUser{"DEMO01/001", 3, false}).key);
}

// The caller is the connection's TCP source address, else the account the transport proved, else
// nobody (never familiar).
TEST(SignOnBackOffNames, TheCallerIsTheSourceAddressElseTheAccount)
{
    struct Case { const char* origin; const char* account; const char* caller; };
    for (const Case& c : std::vector<Case>{{"127.0.0.2", "", "127.0.0.2"},
                                           {"", "KOVEX\\ana", "KOVEX\\ana"},
                                           {"", "", ""}}) {
        ObjectContext context;
        CallerInfo info;
        info.origin = c.origin;
        info.identities.fill(c.account);
        context.SetCaller(info);
        ObjectContext::Scope scope(context);
        EXPECT_EQ(SignOnCaller(), c.caller);
    }
    EXPECT_EQ(SignOnCaller(), "") << "outside a call";
}

} // namespace
} // namespace kv::objects
