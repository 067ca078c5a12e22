#include "launcher/core/LogOnExecute.h"

#include "launcher/core/TLogueo.h"
#include "platform/logon/DispatchLogOn.h"
#include "platform/logon/LateCalls.h"
#include "platform/logon/LogOnMethods.h"
#include "runtime/core/Exceptions.h"

namespace kv::launcher {

Variant ExecuteOnLogOnServer(TLogueo& session, const std::string& process, const std::string& params,
                             Variant& ownerData)
{
    // The session's server is answered as ILogOn; Execute is one of the wrapper's own operations,
    // called by its number on the late-bound object underneath.
    const auto dispatch = std::dynamic_pointer_cast<logon::DispatchLogOn>(session.Server());
    if (!dispatch) throw Exception("No hay una sesión iniciada con el servidor de logueo");
    return logon::CallById(*dispatch->Server(), logon::method::Execute,
                           {Variant(process), Variant(params), Variant::reference(ownerData)});
}

} // namespace kv::launcher
