#pragma once
// The operations of the system-information service (`Svr_SysInfo`, `Svc_SysAdmin`) over the
// record store: one request in, one answer out. A request for another library, service or
// operation, or with parameters that are not the operation's (names, types, order), gets a failed
// answer; so does any error of the store. Thread-safe.

#include "outside/sysinfo/RecordStore.h"
#include "platform/sysinfo/RemoteMessage.h"

#include <atomic>

namespace kv::sysinfo {

class SysInfoService {
public:
    explicit SysInfoService(RecordStore store) : store_(std::move(store)) {}
    RemoteAnswer Dispatch(const RemoteRequest& request) noexcept;

private:
    RemoteAnswer dispatchSysInfo(const RemoteRequest& request);
    RemoteAnswer dispatchSysAdmin(const RemoteRequest& request);

    RecordStore store_;
    std::atomic<bool> interrupted_{false};
};

} // namespace kv::sysinfo
