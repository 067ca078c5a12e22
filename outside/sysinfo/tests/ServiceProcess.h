#pragma once
// A real kvsysinfod started by a test on an ephemeral loopback port, stopped (SIGTERM, then
// SIGKILL after a bounded wait) when the test is done.

#include "runtime/os/testing/ListeningProcess.h"

#include <string>
#include <vector>

namespace kv::sysinfo::testing {

class ServiceProcess : public os::testing::ListeningProcess {
public:
    explicit ServiceProcess(std::vector<std::string> arguments) : ListeningProcess(KV_SYSINFOD, std::move(arguments)) {}
};

} // namespace kv::sysinfo::testing
