// The frame every method of the session object runs in, and how a call finds its session: loaded
// from this server's data object, or on the session object of the server that owns it.

#include "server/objects/TTalvoSession.h"

#include "platform/except/ETalvo.h"
#include "platform/except/HandleServerException.h"
#include "platform/except/InstallationKey.h"
#include "platform/result/PlatformExceptions.h"
#include "runtime/text/Text.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/ITalvoData.h"
#include "server/objects/TTalvoSessionCalls.h"
#include "server/objects/TalvoCreators.h"

namespace kv::objects {

namespace {

constexpr const char* ConnectMethod = "ConnectionRemoteSession";
constexpr std::int32_t CannotReachServer = 1007;

// The installation an error result is made for: the activation's, else the one this server runs
// for (where ETalvo takes its texts from). Without it a refusal such as the hop guard's, or a
// forwarded call that fails before its session is loaded, would reach the caller as the generic
// code 1000 instead of its own. Empty when neither can be had: the driver then makes the 1000.
std::string ErrorKey(const std::string& hlNumber)
{
    if (!text::trim(hlNumber).empty()) return hlNumber;
    try {
        return ResolveInstallationKey(kNoKey);
    } catch (...) {
        return {};
    }
}

} // namespace

TTalvoSession::MethodFrame TTalvoSession::Frame(std::string errorName, FrameKind kind)
{
    MethodFrame frame;
    frame.kind = kind;
    frame.errorName = std::move(errorName);
    return frame;
}

void TTalvoSession::RunFrame(const MethodFrame& frame, Variant& Value, const std::function<void()>& action)
{
    Value.clear();
    const std::string logText = "TTalvoSession." + frame.errorName;
    if (frame.logged) ObjectLog().WriteLog(ltStart, frame.entryText.empty() ? logText : frame.entryText);
    try {
        if (frame.kind == FrameKind::Descriptor || frame.kind == FrameKind::Installation) PrepareDescriptorKey();
        action();
        SetComplete();
    } catch (...) {
        FailFrame(frame, Value);
    }
    // A session object of another server that ran on this thread (a forwarded call, a refresh) lets
    // the thread's logger go with it; the next one made must bear this object's name again, or it
    // would outlive this object.
    SetComponentName(ObjectName);
    if (frame.logged) ObjectLog().WriteLog(ltDown, frame.exitText.empty() ? logText : frame.exitText);
}

// Runs inside the frame's handler. The result names what the object holds now; a remote error
// result (EInfoVResult) passes through the driver as the other server made it.
void TTalvoSession::FailFrame(const MethodFrame& frame, Variant& Value)
{
    const auto error = AsPlatformException(std::current_exception());
    if (frame.logsFailure)
        ObjectLog().WriteLog(ltFail, "TTalvoSession." + frame.errorName + " - Error: " + error->Message());
    if (frame.resetOnFailure) frame.resetOnFailure();
    const bool installationOnly = frame.kind == FrameKind::Module;
    const std::string none;
    HandleServerException(ErrorKey(Session.HlNumber), installationOnly ? none : Session.UserName,
                          installationOnly ? none : Session.CompanyName, installationOnly ? none : Session.TerminalName,
                          ComponentName, frame.errorName, *error, false, true, true, true, Value);
    if (frame.abortOnFailure) SetAbort();
}

void TTalvoSession::DescriptorMethod(const MethodFrame& frame, const std::string& received, Variant& Value,
                                     const std::function<void()>& local, const RemoteCall& remote)
{
    RunFrame(frame, Value, [&] {
        const std::string descriptor = DecodeClientDescriptor(received);
        Value.clear();
        if (frame.clearOuts) frame.clearOuts();
        if (IsLocalDescriptor(descriptor)) {
            LoadSession(descriptor);
            local();
        } else {
            Forward(descriptor, Value, remote);
        }
    });
}

// Only the settings are read here; a key file is read when a descriptor needs deciphering.
void TTalvoSession::PrepareDescriptorKey()
{
    if (DescriptorKey) return;
    ObjectSettings settings = KeptObjectSettings();
    settings.computerName = ServerComputerName(settings);
    DescriptorKey.emplace(std::move(settings));
}

const std::string& TTalvoSession::ThisComputer() const
{
    static const std::string none;
    return DescriptorKey ? DescriptorKey->computerName() : none;
}

std::string TTalvoSession::DecodeClientDescriptor(const std::string& received)
{
    std::optional<std::string> plain = DescriptorKey->untagged(received);
    if (!plain) return received;
    TaggedDescriptor = true;
    return std::move(*plain);
}

bool TTalvoSession::IsLocalDescriptor(const std::string& descriptor) const
{
    return IsOwnDescriptor(descriptor, ThisComputer());
}

void TTalvoSession::LoadSession(const std::string& descriptor)
{
    LongFormDescriptor = false;
    try {
        if (std::optional<std::string> rebuilt = DescriptorKey->rebuiltLongForm(descriptor, Session.HlNumber)) {
            Descriptor = std::move(*rebuilt);
            LongFormDescriptor = true;
        } else {
            Descriptor = descriptor;
        }
        const DescriptorParts parts = SplitClientDescriptor(Descriptor);
        Set_UserDescriptor(parts.userDescriptor);
        Set_CompanyDescriptor(parts.companyDescriptor);

        ExchangeSession([](ITalvoDataSecurity& data, recSessionProperties& session, Variant& custom, Variant& platform,
                           Variant& result) { data.ValidateClientDescriptor(session, custom, platform, result); });
    } catch (...) {
        LongFormDescriptor = false;
        throw;
    }
}

// Remote calls wait as long as the activator lets them: connect and call time-outs belong to the
// way other servers are reached, not to this object.
bool TTalvoSession::ConnectRemoteSession(const std::string& descriptor)
{
    if (RemoteSession) return true;
    const std::string server = text::trim(SplitClientDescriptor(descriptor).server);
    if (server.empty()) throw ETalvo(ComponentName, ConnectMethod, CannotReachServer, " ");
    // A call forwarded here names a server other than this one: sending it on could go round for
    // ever between names that alias one another.
    if (const ObjectContext* context = ObjectContext::Current(); context && context->IsForwarded())
        throw ETalvo(ComponentName, ConnectMethod, CannotReachServer, server);

    Variant result;
    WithDataSecurity([&](ITalvoDataSecurity& data) { data.IsValidServer(Session.HlNumber, server, result); });
    CheckVResult(result);
    try {
        std::unique_ptr<ObjectHandle> remote = CoTalvoSession::CreateRemote(server);
        QueryInterface<ITalvoSession>(*remote);
        RemoteSession = std::move(remote);
    } catch (...) {
        throw ETalvo(ComponentName, ConnectMethod, CannotReachServer, server);
    }
    return true;
}

void TTalvoSession::Forward(const std::string& descriptor, Variant& Value, const RemoteCall& call)
{
    ConnectRemoteSession(descriptor);
    RemoteSession->call(ForwardedCaller(), [&](ServerObject& remote) { call(remote, descriptor); });
    CheckVResult(Value);
}

ObjectHandle& TTalvoSession::DataObject()
{
    if (!DataObject_) DataObject_ = CoTalvoData::Create();
    return *DataObject_;
}

void TTalvoSession::WithDataObject(const std::function<void(ITalvoData&)>& body)
{
    DataObject().call([&](ServerObject& object) { body(As<ITalvoData>(object)); });
}

void TTalvoSession::WithDataSecurity(const std::function<void(ITalvoDataSecurity&)>& body)
{
    DataObject().call([&](ServerObject& object) { body(As<ITalvoDataSecurity>(object)); });
}

bool TTalvoSession::OpenDictionaryModule(const std::string& installation)
{
    if (!DictionaryModule)
        DictionaryModule = std::make_unique<dictionary::TTalvo_DictionaryMtsR>(installation);
    else if (!text::trim(installation).empty() && DictionaryModule->Key() != installation)
        DictionaryModule->SetKey(installation);
    return DictionaryModule != nullptr;
}

void TTalvoSession::AssignRoles()
{
    ExchangeSession([](ITalvoDataSecurity& data, recSessionProperties& session, Variant& custom, Variant& platform,
                       Variant& result) { data.AssignRol(session, custom, platform, result); });
}

void TTalvoSession::ExchangeSession(const SessionExchange& call)
{
    recSessionProperties session = SessionForData();
    Variant custom = CustomAccess;
    Variant platform = TalvoAccess;
    Variant result;
    WithDataSecurity([&](ITalvoDataSecurity& data) { call(data, session, custom, platform, result); });
    CheckVResult(result);
    SessionFromData(std::move(session));
    Set_CustomAccess(custom);
    Set_TalvoAccess(platform);
}

} // namespace kv::objects
