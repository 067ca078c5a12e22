// The source vostreld's back-off counts a sign-on against: what the host named for the connection,
// else the account the transport proved.

#include "server/objects/SignOnBackOff.h"

#include "runtime/complus/ObjectContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::objects {
namespace {

TEST(SignOnBackOffSources, TheSourceIsTheConnectionsElseTheAccount)
{
    struct Case { const char* origin; const char* account; const char* source; };
    for (const Case& c : std::vector<Case>{{"cuenta 1000", "KOVEX\\ana", "cuenta 1000"},
                                           {"192.0.2.7", "", "192.0.2.7"},
                                           {"", "KOVEX\\ana", "KOVEX\\ana"},
                                           {"", "", ""}}) {
        ObjectContext context;
        CallerInfo info;
        info.origin = c.origin;
        info.identities.fill(c.account);
        context.SetCaller(info);
        ObjectContext::Scope scope(context);
        EXPECT_EQ(SignOnSource(), c.source);
    }
    EXPECT_EQ(SignOnSource(), "") << "outside a call";
}

} // namespace
} // namespace kv::objects
