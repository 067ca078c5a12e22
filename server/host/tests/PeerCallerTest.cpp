// Who a Unix-socket caller is and whether it is trusted: the service's own account always is;
// another account is known by its name and trusted only as a member of a trusted group.

#include "server/host/PeerCaller.h"

#include "runtime/os/Os.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

namespace kv::host::testing {
namespace {

constexpr uid_t kOtherUid = 65534;
constexpr gid_t kOtherGid = 65534;

TEST(PeerCaller, OnlyTheServiceAccountAndTrustedGroupsAreTrusted)
{
    const group* other = ::getgrgid(kOtherGid);
    if (!other || os::userOf(kOtherUid).empty()) GTEST_SKIP() << "no account 65534 on this system";
    const std::string otherGroup = other->gr_name;

    struct Case { const char* what; std::vector<std::string> trustedGroups; uid_t uid; gid_t gid; bool trusted; };
    for (const Case& c : std::vector<Case>{{"the service account", {}, ::geteuid(), ::getegid(), true},
                                           {"another account", {}, kOtherUid, kOtherGid, false},
                                           {"another account in a trusted group", {otherGroup}, kOtherUid, kOtherGid,
                                            true}}) {
        const std::optional<CallerInfo> caller = PeerPolicy({}, c.trustedGroups).callerOf(c.uid, c.gid);
        ASSERT_TRUE(caller) << c.what;
        EXPECT_EQ(caller->trusted, c.trusted) << c.what;
        EXPECT_EQ(caller->identities[DirectCaller], os::userOf(c.uid)) << c.what;
        EXPECT_FALSE(caller->forwarded) << c.what;
    }
}

} // namespace
} // namespace kv::host::testing
