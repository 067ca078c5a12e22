#pragma once
// The interface of the local system-information service, library "Lib_SysInfo": the installation
// records of `Svr_SysInfo` and the service list of `Svc_SysAdmin`, with the two complex types.
// Texts are UTF-8; the wide-string parameters of `Execute` are UTF-8 as well.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::sysinfo {

inline constexpr std::string_view kLibraryName = "Lib_SysInfo";
inline constexpr std::string_view kSvrSysInfoName = "Svr_SysInfo";
inline constexpr std::string_view kSvcSysAdminName = "Svc_SysAdmin";
inline constexpr std::string_view kSvrSysInfoIID = "{200045DD-E7A2-4149-BD60-78C39AA5992B}";
inline constexpr std::string_view kSvcSysAdminIID = "{75EE89AB-8585-4E2C-89D1-14D862E8BAA6}";

// A named service that the administrator can interrupt and release.
struct Service {
    std::string Name;
    bool Start = false;
    friend bool operator==(const Service&, const Service&) = default;
};

// An owned array of services. Reading or setting outside the array raises kv::EListError
// "Array index out of bounds (%d)."; deleting outside it "Invalid index %d".
class ServiceList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const Service& GetItem(int index) const;
    void SetItem(int index, Service item);
    Service& Add(Service item = {});
    void Delete(int index);
    void Resize(int count);
    void Clear() { items_.clear(); }
    void Assign(const ServiceList& other) { items_ = other.items_; }
    const std::vector<Service>& items() const { return items_; }
    friend bool operator==(const ServiceList&, const ServiceList&) = default;

private:
    std::vector<Service> items_;
};

// Installation records.
class ISvr_SysInfo {
public:
    virtual ~ISvr_SysInfo() = default;
    virtual std::string GetServers(int TypeSystem) = 0;
    virtual std::string GetClients(int TypeSystem) = 0;
    virtual std::string GetServer(const std::string& HLNumber, int DataOption) = 0;
    virtual std::string GetClient(const std::string& HLNumber, const std::string& UserName, int DataOption) = 0;
    virtual bool SetClient(const std::string& HLNumber, const std::string& UserName, const std::string& SysInfo) = 0;
    virtual bool SetServer(const std::string& HLNumber, const std::string& UserName, const std::string& SysInfo) = 0;
    virtual bool SetClientCurrentUser(const std::string& HLNumber, const std::string& UserName,
                                      const std::string& SysInfo) = 0;
    virtual std::string Execute(const std::string& ProcessLogicalName, const std::string& InputParams,
                                std::string& OutPutParams) = 0;
    virtual std::string GetPlatformServer() = 0;
    virtual bool SetPlatformServer(const std::string& SysInfo) = 0;
    virtual std::string GetPlatformClient() = 0;
    virtual bool SetPlatformClient(const std::string& SysInfo) = 0;
};

// The services that can be interrupted and released.
class ISvc_SysAdmin {
public:
    virtual ~ISvc_SysAdmin() = default;
    virtual bool GetServices(ServiceList& aServiceList) = 0;
    virtual void InterruptServices() = 0;
    virtual void ReleaseServices() = 0;
    virtual bool ServicesInterrupted() = 0;
};

} // namespace kv::sysinfo
