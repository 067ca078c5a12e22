/*
 * Checks how kv::os names the computer, the domain and user accounts, and how it decides who is an
 * administrator. A ComputerNameSource seam fixes the computer name, so the domain cases do not
 * depend on the host. User names are compared with the passwd entry of the effective uid.
 */
#include "runtime/os/Os.h"
#include "runtime/os/tests/TestSupport.h"

#include "runtime/core/Seams.h"
#include "runtime/text/Text.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using kv::os::testing::ScopedEnv;

namespace {

class FixedComputerName final : public kv::ComputerNameSource {
public:
    std::string computerName() const override { return "PC-01"; }
};

std::string ownLogin()
{
    const passwd* entry = getpwuid(geteuid());
    // Without a passwd entry, the login is taken as the decimal uid, for example "1000".
    return entry ? entry->pw_name : std::to_string(geteuid());
}

std::size_t codePoints(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

// The domain is the configured one, upper-cased; without one (or an empty one) it is the computer name.
TEST(Identity, DomainComesFromConfigurationOrComputerName)
{
    FixedComputerName name;
    kv::ScopedSeam<kv::ComputerNameSource> seam(name);
    struct Case { std::optional<std::string> configured; std::string domain; };
    for (const auto& c : std::vector<Case>{{"dominio", "DOMINIO"}, {"Oficina-Sur", "OFICINA-SUR"},
                                           {std::nullopt, "PC-01"}, {"", "PC-01"}}) {
        ScopedEnv env("KOVEX_DOMAIN", c.configured);
        EXPECT_EQ(kv::os::domainName(), c.domain) << c.configured.value_or("(unset)");
        EXPECT_EQ(kv::os::computerName(), "PC-01");
    }
}

TEST(Identity, CurrentUserIsDomainBackslashLoginInUpperCase)
{
    ScopedEnv env("KOVEX_DOMAIN", "dominio");
    EXPECT_EQ(kv::os::loginName(), ownLogin());
    EXPECT_EQ(kv::os::currentUser(), "DOMINIO\\" + kv::text::upper(ownLogin()));
    EXPECT_EQ(kv::os::userOf(geteuid()), kv::os::currentUser());
}

TEST(Identity, AccountsAreNamedByUidAndUnknownOnesAreEmpty)
{
    ScopedEnv env("KOVEX_DOMAIN", "dominio");
    EXPECT_EQ(kv::os::userOf(0), "DOMINIO\\ROOT");
    // 3999999999 is taken as a uid with no account, and it yields an empty string rather than a
    // number.
    EXPECT_EQ(kv::os::userOf(3999999999u), "");
}

// The name is cut to 250 characters, not bytes, and never inside a character.
TEST(Identity, CurrentUserIsCutTo250Characters)
{
    std::string longDomain;
    for (int i = 0; i < 300; ++i)
        longDomain += "é";
    ScopedEnv env("KOVEX_DOMAIN", longDomain);
    std::string user = kv::os::currentUser();
    // 300 copies of "é" make the domain alone longer than the limit. After upper-casing, each is
    // "É", still two bytes, and the cut keeps 250 of them with no half character left over.
    EXPECT_EQ(codePoints(user), 250u);
    EXPECT_TRUE(kv::text::isValidUtf8(user));
    EXPECT_EQ(user.substr(0, 4), "ÉÉ");
}

TEST(Identity, AdministratorIsRootOrMemberOfTheConfiguredGroup)
{
    // Root counts as an administrator even when the configured group does not exist, so the group
    // checks below only run for other accounts.
    if (geteuid() == 0) {
        ScopedEnv env("KOVEX_ADMIN_GROUP", "no-such-group-kv");
        EXPECT_TRUE(kv::os::isAdministrator());
        return;
    }
    const group* own = getgrgid(getegid());
    ASSERT_NE(own, nullptr);
    {
        ScopedEnv env("KOVEX_ADMIN_GROUP", std::string(own->gr_name));
        EXPECT_TRUE(kv::os::isAdministrator());
    }
    {
        ScopedEnv env("KOVEX_ADMIN_GROUP", "no-such-group-kv");
        EXPECT_FALSE(kv::os::isAdministrator());
    }
}
