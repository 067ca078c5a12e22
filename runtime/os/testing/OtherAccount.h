#pragma once
// Test support: work done as another local account (nobody, 65534), the way a hostile local user
// would try it. Becoming another account needs root; tests skip otherwise.

#include <functional>

namespace kv::os::testing {

// True when this process may become another account (it runs as root).
bool CanActAsOtherAccount();

// Runs `work` in a child process that has dropped to uid and gid 65534 with no supplementary
// groups, and answers its result: the value `work` returned (0..125), 126 when the account could
// not be changed, 127 when `work` threw, -1 when the child was killed by a signal. Nothing `work`
// throws reaches the caller; the child never returns into the test's own code.
int RunAsOtherAccount(const std::function<int()>& work);

} // namespace kv::os::testing
