// The update sources' FTP/HTTP password over a real daemon's Unix socket (mode 0666, so any local
// account reaches it without signing on): another account gets the sources with the password
// blank, the daemon's own account gets it.

#include "server/host/tests/TwoServersSupport.h"

#include "runtime/os/testing/OtherAccount.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv::host::testing {
namespace {

namespace fs = std::filesystem;

using UpdateSourcePasswords = TwoServersTest;

// What a caller read: 0 the password blank, 1 the password, 2 no source at all, 3 an error result.
int PasswordSeen(SessionClient& client)
{
    Variant value;
    const std::string passwords = client.UpdateSourceColumn("ClaveFTP_HTTP", value);
    if (dictionary::testing::Failure(value)) return 3;
    if (passwords == ",") return 0;
    if (passwords == "clave,") return 1;
    return 2;
}

TEST_P(UpdateSourcePasswords, AnotherAccountGetsThemBlank)
{
    if (!os::testing::CanActAsOtherAccount()) GTEST_SKIP() << "needs root to act as another account";
    // The other account may pass through the test's folders to the socket, and no further.
    for (const fs::path& folder : {root(), ServerRoot("SRV1")})
        fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
    const fs::path socket = ServerRoot("SRV1") / "v.sock";
    const std::string installation = key_;

    os::testing::OtherAccountDoorway otherAccount(socket);
    SessionClient other(otherAccount.path(), installation);
    EXPECT_EQ(PasswordSeen(other), 0);
    auto own = Client("SRV1");
    EXPECT_EQ(PasswordSeen(*own), 1);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, UpdateSourcePasswords, ::testing::Values(DatabaseType::SQLITE),
                         [](const ::testing::TestParamInfo<DatabaseType>&) { return std::string("Sqlite"); });

} // namespace
} // namespace kv::host::testing
