#pragma once
// Where the gateway gets its answers: the five reads of the system-information stub. The system's
// source is TKvSysInfoStub; tests of the records install their own with ScopedSysInfoSource.
// A source never raises: a failure is an answer holding a "SysInfoException=" line.

#include <string>

namespace kv::sysinfo {

class SysInfoSource {
public:
    virtual ~SysInfoSource() = default;
    virtual std::string CachedGetClient(const std::string& Key, int DataOption) = 0;
    virtual std::string GetClients(int TypeSystem) = 0;
    virtual std::string GetServer(const std::string& Key, int DataOption) = 0;
    virtual std::string GetServers(int TypeSystem) = 0;
    virtual std::string CachedGetPlatformClient() = 0;
};

SysInfoSource& sysInfoSource();

class ScopedSysInfoSource {
public:
    explicit ScopedSysInfoSource(SysInfoSource& replacement);
    ~ScopedSysInfoSource();
    ScopedSysInfoSource(const ScopedSysInfoSource&) = delete;
    ScopedSysInfoSource& operator=(const ScopedSysInfoSource&) = delete;

private:
    SysInfoSource* previous_;
};

} // namespace kv::sysinfo
