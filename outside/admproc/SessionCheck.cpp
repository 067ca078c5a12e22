/*
 * Asks the session server about one descriptor over a fresh connection. It calls GetUserCompanies
 * by dispatch and reads only the result value.
 */
#include "outside/admproc/SessionCheck.h"

#include "platform/result/TVarResult.h"
#include "platform/socket/TSocketConnection.h"
#include "runtime/com/ComErrors.h"
#include "runtime/core/Exceptions.h"

#include <vector>

namespace kv::admproc {

namespace {

constexpr std::string_view kSessionClassId = "{6C7C52C4-623D-11D3-8D8C-00002161471E}";
constexpr std::string_view kSessionProgId = "Vostrel.TalvoSession";

} // namespace

bool SessionKnowsDescriptor(const std::filesystem::path& sessionSocket, const std::string& descriptor,
                            std::string& reason)
{
    TSocketConnection connection("SessionConnection");
    connection.SetSupportCallbacks(false);
    connection.SetSocketPath(sessionSocket.string());
    connection.SetServerGUID(std::string(kSessionClassId));
    connection.SetServerName(std::string(kSessionProgId));
    connection.SetConnected(true);
    auto session = connection.AppServer().objectAs<IDispatchObj>();
    if (!session) throw Exception("el servidor de sesiones no entregó el objeto de sesión");
    DispId id = 0;
    // Lookup and invoke failures are raised, not turned into false, so the caller can tell a
    // server it could not ask from a descriptor that was refused.
    if (HResult hr = session->GetIDsOfNames("GetUserCompanies", id); hr != S_OK) raiseInvokeFailure(hr, {});
    // GetUserCompanies(descriptor, var companies, var value), arguments in the wire's order.
    Variant companies;
    Variant value;
    // These are in the reverse of the signature's order: value first, descriptor last; the two
    // outputs go by reference.
    std::vector<Variant> args{Variant::reference(value), Variant::reference(companies), Variant(descriptor)};
    ExcepInfo excep;
    if (HResult hr = session->Invoke(id, DISPATCH_METHOD, args, nullptr, &excep); hr != S_OK)
        raiseInvokeFailure(hr, excep);
    // Only value decides the answer; the companies list is not used.
    if (!IsFailedVResult(value)) return true;
    const auto refused = TVarResult::VResultToVarResult(value);
    // When no VarResult can be made from the value, reason is set empty.
    reason = refused ? refused->Message : std::string();
    return false;
}

} // namespace kv::admproc
