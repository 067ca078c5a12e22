#pragma once
// The client side of the service's interface: one encrypted connection (`SysInfoConnection`) and
// the proxies that turn calls of `ISvr_SysInfo` and `ISvc_SysAdmin` into remote calls on it.
// An error raised by the service arrives as kv::Exception with the service's message.

#include "platform/sysinfo/RemoteMessage.h"
#include "platform/sysinfo/SecureChannel.h"
#include "platform/sysinfo/SysInfoIntf.h"
#include "platform/sysinfo/SysInfoSettings.h"

#include <chrono>
#include <memory>
#include <string>

namespace kv::sysinfo {

class SysInfoConnection {
public:
    SysInfoConnection(const std::string& host, std::uint16_t port, const ChannelKey& key,
                      std::chrono::milliseconds timeout);
    SysInfoConnection(Socket connected, const ChannelKey& key, std::chrono::milliseconds timeout);
    // The service of these settings: through its Unix socket when one is set and a service listens
    // there, else through its loopback port.
    SysInfoConnection(const SysInfoSettings& settings, const ChannelKey& key);
    RemoteAnswer call(const RemoteRequest& request);   // throws on a failed answer

private:
    std::chrono::milliseconds timeout_;
    SecureChannel channel_;
};

class CoSvr_SysInfo {
public:
    CoSvr_SysInfo() = delete;
    // A proxy on the connection (which must outlive it).
    static std::unique_ptr<ISvr_SysInfo> Create(SysInfoConnection& connection);
};

class CoSvc_SysAdmin {
public:
    CoSvc_SysAdmin() = delete;
    static std::unique_ptr<ISvc_SysAdmin> Create(SysInfoConnection& connection);
};

} // namespace kv::sysinfo
