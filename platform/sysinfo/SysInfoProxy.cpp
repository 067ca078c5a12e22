/*
 * Implements the client side of the two interfaces as proxies: each method packs its arguments as
 * named RemoteValues, sends one RemoteRequest over a SysInfoConnection and reads the answer's
 * values by position, name and type through ExpectValue. The connection is built from a TCP
 * address, from settings that try the Unix socket before the loopback port, or from a connected
 * socket, and always opens a client SecureChannel. Its call sends one request, waits for its
 * answer with the same timeout, and turns an error raised by the service into an exception. The
 * proxies keep only a reference, so the connection must outlive them.
 */
#include "platform/sysinfo/SysInfoProxy.h"

#include "runtime/core/Exceptions.h"

namespace kv::sysinfo {

namespace {

using V = RemoteValue;

class SvrSysInfoProxy final : public ISvr_SysInfo {
public:
    explicit SvrSysInfoProxy(SysInfoConnection& connection) : connection_(connection) {}

    std::string GetServers(int TypeSystem) override
    {
        // Each parameter travels under its interface name, so these names and their order must
        // match what the service expects.
        return text(call("GetServers", {V::Integer("TypeSystem", TypeSystem)}));
    }
    std::string GetClients(int TypeSystem) override
    {
        return text(call("GetClients", {V::Integer("TypeSystem", TypeSystem)}));
    }
    std::string GetServer(const std::string& HLNumber, int DataOption) override
    {
        return text(call("GetServer", {V::String("HLNumber", HLNumber), V::Integer("DataOption", DataOption)}));
    }
    std::string GetClient(const std::string& HLNumber, const std::string& UserName, int DataOption) override
    {
        return text(call("GetClient", {V::String("HLNumber", HLNumber), V::String("UserName", UserName),
                                       V::Integer("DataOption", DataOption)}));
    }
    bool SetClient(const std::string& HLNumber, const std::string& UserName, const std::string& SysInfo) override
    {
        return set("SetClient", HLNumber, UserName, SysInfo);
    }
    bool SetServer(const std::string& HLNumber, const std::string& UserName, const std::string& SysInfo) override
    {
        return set("SetServer", HLNumber, UserName, SysInfo);
    }
    bool SetClientCurrentUser(const std::string& HLNumber, const std::string& UserName,
                              const std::string& SysInfo) override
    {
        return set("SetClientCurrentUser", HLNumber, UserName, SysInfo);
    }
    std::string Execute(const std::string& ProcessLogicalName, const std::string& InputParams,
                        std::string& OutPutParams) override
    {
        const auto values = call("Execute", {V::WideString("ProcessLogicalName", ProcessLogicalName),
                                             V::WideString("InputParams", InputParams)});
        // The out parameter comes back as the second value of the answer, after "Result", not
        // through the request.
        std::string result = ExpectValue(values, 0, "Result", ValueType::WideString).text;
        OutPutParams = ExpectValue(values, 1, "OutPutParams", ValueType::WideString).text;
        return result;
    }
    // Operations without parameters send an empty list.
    std::string GetPlatformServer() override { return text(call("GetPlatformServer", {})); }
    bool SetPlatformServer(const std::string& SysInfo) override
    {
        return boolean(call("SetPlatformServer", {V::String("SysInfo", SysInfo)}));
    }
    std::string GetPlatformClient() override { return text(call("GetPlatformClient", {})); }
    bool SetPlatformClient(const std::string& SysInfo) override
    {
        return boolean(call("SetPlatformClient", {V::String("SysInfo", SysInfo)}));
    }

private:
    std::vector<RemoteValue> call(const char* operation, std::vector<RemoteValue> params)
    {
        // The library and service names are fixed for this proxy; only the operation and
        // parameters change.
        RemoteRequest request{std::string(kLibraryName), std::string(kSvrSysInfoName), operation, std::move(params)};
        return connection_.call(request).values;
    }
    // SetClient, SetServer and SetClientCurrentUser share this helper because they send the same
    // three strings in the same order.
    bool set(const char* operation, const std::string& key, const std::string& user, const std::string& info)
    {
        return boolean(call(operation, {V::String("HLNumber", key), V::String("UserName", user), V::String("SysInfo", info)}));
    }
    static std::string text(const std::vector<RemoteValue>& values)
    {
        // A missing value, another name or another type at index 0 raises EParserError instead of
        // returning an empty text.
        return ExpectValue(values, 0, "Result", ValueType::String).text;
    }
    static bool boolean(const std::vector<RemoteValue>& values)
    {
        return ExpectValue(values, 0, "Result", ValueType::Boolean).boolean;
    }

    SysInfoConnection& connection_;
};

class SvcSysAdminProxy final : public ISvc_SysAdmin {
public:
    explicit SvcSysAdminProxy(SysInfoConnection& connection) : connection_(connection) {}

    bool GetServices(ServiceList& aServiceList) override
    {
        const auto values = call("GetServices");
        const bool result = ExpectValue(values, 0, "Result", ValueType::Boolean).boolean;
        // Assign replaces whatever the caller's list held with the decoded services.
        aServiceList.Assign(ExpectValue(values, 1, "aServiceList", ValueType::ServiceList).services);
        return result;
    }
    // These answers carry nothing that is read; call still throws when the service raised an
    // error.
    void InterruptServices() override { call("InterruptServices"); }
    void ReleaseServices() override { call("ReleaseServices"); }
    bool ServicesInterrupted() override
    {
        return ExpectValue(call("ServicesInterrupted"), 0, "Result", ValueType::Boolean).boolean;
    }

private:
    std::vector<RemoteValue> call(const char* operation)
    {
        RemoteRequest request{std::string(kLibraryName), std::string(kSvcSysAdminName), operation, {}};
        return connection_.call(request).values;
    }

    SysInfoConnection& connection_;
};

// Local clients prefer the Unix socket: there the service counts connections per account, so a
// flood from another account on the loopback port (where every local caller has the same address)
// cannot keep them out.
Socket connectToService(const SysInfoSettings& settings)
{
    // An empty unixSocket setting skips the local attempt and goes straight to TCP.
    if (!settings.unixSocket.empty()) {
        Socket local = Socket::connectLocal(settings.unixSocket, settings.timeout);
        // connectLocal gives an invalid socket only when no service is listening there, which
        // falls through to TCP; its other failures throw without trying TCP.
        if (local.valid()) return local;
    }
    return Socket::connect(kServiceHost, settings.port, settings.timeout);
}

} // namespace

SysInfoConnection::SysInfoConnection(const std::string& host, std::uint16_t port, const ChannelKey& key,
                                     std::chrono::milliseconds timeout)
    : SysInfoConnection(Socket::connect(host, port, timeout), key, timeout)
{
}

SysInfoConnection::SysInfoConnection(Socket connected, const ChannelKey& key, std::chrono::milliseconds timeout)
    : timeout_(timeout), channel_(std::move(connected), key, SecureChannel::Role::Client, timeout)
{
}

SysInfoConnection::SysInfoConnection(const SysInfoSettings& settings, const ChannelKey& key)
    : SysInfoConnection(connectToService(settings), key, settings.timeout)
{
}

RemoteAnswer SysInfoConnection::call(const RemoteRequest& request)
{
    // send and receive each get the whole timeout_, so one call can wait up to twice that time.
    channel_.send(EncodeRequest(request), timeout_);
    RemoteAnswer answer = DecodeAnswer(channel_.receive(timeout_));
    // Only the service's error message is carried into the exception; errorClass is not used.
    if (answer.failed) throw Exception(answer.errorMessage);
    return answer;
}

std::unique_ptr<ISvr_SysInfo> CoSvr_SysInfo::Create(SysInfoConnection& connection)
{
    // The proxy keeps a reference to the connection, so the connection must stay alive as long as
    // the proxy.
    return std::make_unique<SvrSysInfoProxy>(connection);
}

std::unique_ptr<ISvc_SysAdmin> CoSvc_SysAdmin::Create(SysInfoConnection& connection)
{
    return std::make_unique<SvcSysAdminProxy>(connection);
}

} // namespace kv::sysinfo
