#pragma once
// A real kvsysinfod started by a test on an ephemeral loopback port, stopped (SIGTERM, then
// SIGKILL after a bounded wait) when the test is done.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kv::sysinfo::testing {

class ServiceProcess {
public:
    explicit ServiceProcess(std::vector<std::string> arguments);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // Ends the service with SIGTERM and answers its exit status (-1 when it had to be killed).
    int stop();

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace kv::sysinfo::testing
