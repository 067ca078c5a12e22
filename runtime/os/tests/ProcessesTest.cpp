#include "runtime/os/Os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

TEST(Processes, ExecutableIsThisTestProgram)
{
    auto path = kv::os::executablePath();
    EXPECT_TRUE(path.is_absolute());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(kv::os::executableName(), "runtime_os_tests");
}

// The snapshot shows this process with its session, owner and executable name.
TEST(Processes, SnapshotListsThisProcessWithItsOwner)
{
    auto list = kv::os::processes();
    auto self = std::find_if(list.begin(), list.end(), [](const auto& p) { return p.pid == getpid(); });
    ASSERT_NE(self, list.end());
    EXPECT_EQ(self->sessionId, int(getsid(0)));
    EXPECT_EQ(self->sessionId, kv::os::currentSessionId());
    EXPECT_EQ(self->uid, geteuid());
    EXPECT_EQ(self->exeName, kv::os::executableName());
    EXPECT_EQ(self->owner, kv::os::currentUser());
    // pid 1 is always there, whoever owns it, with a name from the kernel.
    auto init = std::find_if(list.begin(), list.end(), [](const auto& p) { return p.pid == 1; });
    ASSERT_NE(init, list.end());
    EXPECT_FALSE(init->exeName.empty());
}
