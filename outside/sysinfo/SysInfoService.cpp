/*
 * Dispatch sends a request to one of two dispatchers by its library and service name. Each
 * dispatcher matches the operation by name, checks its parameters with Params, then calls the
 * record store or sets the interrupted flag. Any error, including a wrong parameter list, is
 * thrown and turned by Dispatch into a failed answer, so no exception leaves it. The interrupted
 * flag is shared by both dispatchers: it stops every Svr_SysInfo operation, while the Svc_SysAdmin
 * operations that set and clear it keep working.
 */
#include "outside/sysinfo/SysInfoService.h"

#include "platform/sysinfo/ServiceState.h"
#include "platform/sysinfo/SysInfoSettings.h"

namespace kv::sysinfo {

namespace {

using V = RemoteValue;

KV_EXCEPTION_CLASS(ESysInfoRequestError, Exception);

// The parameters of an operation, checked against their declared names and types in order.
class Params {
public:
    // Accepts only an exact match: the same count and, at each position, the same name and type.
    // For example, GetServer with DataOption before HLNumber fails on the first name.
    Params(const RemoteRequest& request, std::initializer_list<std::pair<const char*, ValueType>> declared)
        : values_(request.params)
    {
        bool ok = values_.size() == declared.size();
        std::size_t i = 0;
        for (const auto& [name, type] : declared) {
            // The size check comes first, so values_[i] is always in range; after the first
            // mismatch no more entries are read.
            if (!ok) break;
            ok = values_[i].name == name && values_[i].type == type;
            ++i;
        }
        if (!ok) throw ESysInfoRequestError("Parámetros incorrectos para " + request.operation);
    }
    // i must be below the declared count; the constructor has already checked the request against
    // it, so the accessors do not check again.
    const std::string& text(std::size_t i) const { return values_[i].text; }
    int integer(std::size_t i) const { return values_[i].integer; }

private:
    // Refers into the request, so a Params must not outlive the request it was built from.
    const std::vector<RemoteValue>& values_;
};

RemoteAnswer answer(std::vector<RemoteValue> values)
{
    RemoteAnswer a;
    a.values = std::move(values);
    return a;
}

// Each text or boolean answer carries a single value named Result.
RemoteAnswer textResult(std::string text) { return answer({V::String("Result", std::move(text))}); }
RemoteAnswer booleanResult(bool value) { return answer({V::Boolean("Result", value)}); }

constexpr auto Int = ValueType::Integer;
constexpr auto Str = ValueType::String;
constexpr auto Wide = ValueType::WideString;

} // namespace

RemoteAnswer SysInfoService::Dispatch(const RemoteRequest& request) noexcept
{
    try {
        if (request.library != kLibraryName)
            throw ESysInfoRequestError("Biblioteca desconocida: " + request.library);
        if (request.service == kSvrSysInfoName) return dispatchSysInfo(request);
        if (request.service == kSvcSysAdminName) return dispatchSysAdmin(request);
        throw ESysInfoRequestError("Servicio desconocido: " + request.service);
    } catch (const Exception& e) {
        return RemoteAnswer::Failure(e.ClassName(), e.Message());
    } catch (const std::exception&) {
        // Library errors (file system, allocation) may name the service's files: the client
        // gets a plain text.
        return RemoteAnswer::Failure("Exception", "Error interno del servicio de información del sistema");
    } catch (...) {
        return RemoteAnswer::Failure("Exception", "Error desconocido");
    }
}

RemoteAnswer SysInfoService::dispatchSysInfo(const RemoteRequest& r)
{
    // While interrupted, every Svr_SysInfo request fails here, before its operation or parameters
    // are looked at.
    if (interrupted_) throw ESysInfoRequestError("Los servicios de información del sistema están interrumpidos");
    const std::string& op = r.operation;
    if (op == "GetServers" || op == "GetClients") {
        Params p(r, {{"TypeSystem", Int}});
        // Both operations share one store call; the boolean picks server keys (GetServers) or
        // client keys (GetClients).
        return textResult(store_.Keys(op == "GetServers", p.integer(0)));
    }
    if (op == "GetServer") {
        Params p(r, {{"HLNumber", Str}, {"DataOption", Int}});
        return textResult(store_.Record(p.text(0), true, p.integer(1)));
    }
    if (op == "GetClient") {
        Params p(r, {{"HLNumber", Str}, {"UserName", Str}, {"DataOption", Int}});
        // UserName must be present and of the right type, but only HLNumber and DataOption reach
        // the store.
        return textResult(store_.Record(p.text(0), false, p.integer(2)));
    }
    if (op == "SetClient" || op == "SetServer" || op == "SetClientCurrentUser") {
        Params p(r, {{"HLNumber", Str}, {"UserName", Str}, {"SysInfo", Str}});
        // The three operations write alike; only SetServer writes the server record, and the other
        // two write the client record.
        store_.WriteRecord(p.text(0), op == "SetServer", p.text(2));
        return booleanResult(true);
    }
    if (op == "GetPlatformServer" || op == "GetPlatformClient") {
        Params p(r, {});
        return textResult(store_.PlatformRecord(op == "GetPlatformServer"));
    }
    if (op == "SetPlatformServer" || op == "SetPlatformClient") {
        Params p(r, {{"SysInfo", Str}});
        store_.WritePlatformRecord(op == "SetPlatformServer", p.text(0));
        return booleanResult(true);
    }
    if (op == "Execute") {
        Params p(r, {{"ProcessLogicalName", Wide}, {"InputParams", Wide}});
        // The parameters are checked and then the call always fails, naming the requested process.
        throw ESysInfoRequestError("Proceso desconocido: " + p.text(0));
    }
    throw ESysInfoRequestError("Operación desconocida: " + op);
}

RemoteAnswer SysInfoService::dispatchSysAdmin(const RemoteRequest& r)
{
    const std::string& op = r.operation;
    // Every Svc_SysAdmin operation takes no parameters, so the check runs before the operation is
    // matched: an unknown operation sent with parameters fails with the parameter message, not the
    // unknown-operation one.
    Params p(r, {});
    if (op == "GetServices") {
        ServiceList list;
        list.Add(Service{std::string(kServiceName), !interrupted_});
        return answer({V::Boolean("Result", true), V::Services("aServiceList", std::move(list))});
    }
    // Both answer with no values; the flag is atomic, so requests on other threads see the change
    // without a lock.
    if (op == "InterruptServices") { interrupted_ = true; return answer({}); }
    if (op == "ReleaseServices") { interrupted_ = false; return answer({}); }
    if (op == "ServicesInterrupted") return booleanResult(interrupted_);
    throw ESysInfoRequestError("Operación desconocida: " + op);
}

} // namespace kv::sysinfo
