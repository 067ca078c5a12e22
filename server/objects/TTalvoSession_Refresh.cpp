// The reload of dictionary parts after an administrator changed them: here, and on the
// installation's other servers that run the server objects, one after the other. Only trusted
// callers (peer processes and servers the transport vouches for) may ask for it: a reload is costly
// and re-derives the access of every live session.

#include "server/objects/TTalvoSession.h"

#include "platform/except/ETalvo.h"
#include "platform/result/PlatformExceptions.h"
#include "runtime/data/Recordset.h"
#include "runtime/text/Text.h"
#include "server/objects/ITalvoData.h"
#include "server/objects/TTalvoSessionCalls.h"
#include "server/objects/TalvoCreators.h"

#include <algorithm>

namespace kv::objects {

namespace {

constexpr std::int32_t NotPermitted = 1418;
constexpr const char* NoIdentity = "(sin identidad)";

// The kinds that concern one installation's sessions: reloaded only for the caller's installation.
bool isSessionKind(reInformation type)
{
    return type == reUsers || type == reRoles || type == rePermisos;
}

// A text for the filter grammar's quoted literal.
std::string quoted(const std::string& value)
{
    std::string out;
    for (char c : value) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

// An identity written into a log line cannot start a line of its own.
std::string oneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return text;
}

} // namespace

void TTalvoSession::RequireTrustedCaller(const std::string& method)
{
    const ObjectContext* context = ObjectContext::Current();
    if (context && context->IsTrusted()) return;
    const std::string identity = context ? context->CallerIdentity(0) : std::string();
    ObjectLog().WriteLog(ltAudit, "TTalvoSession." + method + " - Recarga rechazada: el llamador no es de confianza. "
                                      "Llamador: " + (identity.empty() ? NoIdentity : oneLine(identity)));
    throw ETalvo(ComponentName, method, NotPermitted, "");
}

void TTalvoSession::RefreshData(reInformation type, const std::string& installation)
{
    Variant result;
    WithDataObject([&](ITalvoData& data) { data.Refresh(type, installation, result); });
    CheckVResult(result);
}

void TTalvoSession::RefreshInformation(reInformation RefreshType, const std::string& ClientDescriptor, Variant& Value)
{
    MethodFrame frame = Frame("RefreshInformation", FrameKind::Installation);
    frame.entryText = "TTalvoSession.RefreshInformation, RefreshType: " + std::to_string(RefreshType);
    frame.logsFailure = true;
    RunFrame(frame, Value, [&] {
        RequireTrustedCaller(frame.errorName);
        const std::string descriptor = DecodeClientDescriptor(ClientDescriptor);
        Value.clear();
        if (!isSessionKind(RefreshType)) RefreshData(RefreshType, "");
        if (!IsLocalDescriptor(descriptor)) {
            // Another server's session: that server refreshes its own; nothing is sent on from here.
            ObjectLog().WriteLog(ltAudit, "No es este server!!");
            return;
        }
        LoadSession(descriptor);
        if (isSessionKind(RefreshType)) RefreshData(RefreshType, Session.HlNumber);
        if (RefreshType == reRoles || RefreshType == rePermisos) AssignRoles();
        RefreshOtherServers(RefreshType, descriptor);
    });
}

// The walk is sequential. A server that cannot be reached is skipped; an error result from one that
// was reached ends the walk and fails the call. This server is skipped by name and by address.
void TTalvoSession::RefreshOtherServers(reInformation type, const std::string& descriptor)
{
    if (!OpenDictionaryModule(Session.HlNumber)) return;
    Variant servers;
    Variant result;
    DictionaryModule->GetServersByType(Session.TerminalName, false, true, servers, result);
    CheckVResult(result);
    RecordsetRef rows = VarToRecordsetRef(servers);
    if (!rows) return;
    const std::string filter = " NombreServer <> '" + quoted(ThisComputer()) + "'";
    rows->setFilter(std::string_view(filter));
    const std::string self = text::asciiUpper(text::trim(ThisComputer()));
    for (; !rows->Eof(); rows->MoveNext()) {
        const std::string address = text::trim(VarToStr(rows->Value("DireccionIP")));
        if (text::asciiUpper(address) == self) continue;
        std::unique_ptr<ObjectHandle> remote;
        try {
            remote = CoTalvoSession::CreateRemote(address);
            QueryInterface<ITalvoSecurity>(*remote);
        } catch (...) {
            continue;
        }
        Variant remoteResult;
        remote->call(ForwardedCaller(), [&](ServerObject& object) {
            As<ITalvoSecurity>(object).RefreshInformation(type, descriptor, remoteResult);
        });
        remote.reset();
        CheckVResult(remoteResult);
    }
}

void TTalvoSession::RefreshInformationSimple(reInformation RefreshType, Variant& Value)
{
    MethodFrame frame = Frame("RefreshInformationSimple", FrameKind::Installation);
    frame.abortOnFailure = false;
    RunFrame(frame, Value, [&] {
        RequireTrustedCaller(frame.errorName);
        RefreshData(RefreshType, "");
    });
}

} // namespace kv::objects
