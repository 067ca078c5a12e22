#pragma once
// The state of the system-information service, as a service manager reports it. On Linux the
// service keeps its own status record, the pid file (see PidFile below); where systemd runs and the
// pid file is absent, systemd's unit "kvsysinfod.service" is asked instead. Tests install a fake
// source with ScopedServiceStateSource.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv::sysinfo {

enum ServiceStateCode : int {
    ServiceUnknown = 0,
    ServiceStopped = 1,
    ServiceStartPending = 2,
    ServiceStopPending = 3,
    ServiceRunning = 4,
    ServiceContinuePending = 5,
    ServicePausePending = 6,
    ServicePaused = 7,
};

class ServiceStateSource {
public:
    virtual ~ServiceStateSource() = default;
    // The state of the named service on the named machine; none when the service cannot be
    // opened or queried (not installed, another machine, an unreadable record).
    virtual std::optional<int> queryState(std::string_view machine, std::string_view service) = 0;
};

ServiceStateSource& serviceStateSource();

// Installs a replacement for a scope (tests only; install before starting threads).
class ScopedServiceStateSource {
public:
    explicit ScopedServiceStateSource(ServiceStateSource& replacement);
    ~ScopedServiceStateSource();
    ScopedServiceStateSource(const ScopedServiceStateSource&) = delete;
    ScopedServiceStateSource& operator=(const ScopedServiceStateSource&) = delete;

private:
    ServiceStateSource* previous_;
};

// The service's status record: three lines, the pid, the state word ("start-pending", "running",
// "stop-pending" or "stopped") and the process's start time in clock ticks (field 22 of
// /proc/<pid>/stat), which tells a live service from a later process that reuses its pid.
// A record whose process is gone reads as stopped; no record means the service is not installed.
namespace PidFile {
void Write(const std::filesystem::path& file, ServiceStateCode state);   // atomically; throws EFCreateError
std::optional<int> Read(const std::filesystem::path& file);               // none when absent or malformed
} // namespace PidFile

} // namespace kv::sysinfo
