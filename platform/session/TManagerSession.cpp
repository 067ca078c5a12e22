/*
 * Turns a client descriptor into the session's access information. Resolve keeps an installation
 * identifier as HlNumber. Any other descriptor is stored once, deciphered first when tagged, and
 * then FetchAccessInformation makes a session object through the source. That call invokes
 * GetAccessInformation by dispatch id with by-reference outputs, copies the outputs into the
 * public fields and checks the returned VResult. GetConnectionString runs Resolve, then picks the
 * plain or shaped string. The session object is held only for the length of one fetch.
 */
#include "platform/session/TManagerSession.h"

#include "platform/crypto/EncryptText.h"
#include "platform/log/TLogFile.h"
#include "platform/result/PlatformExceptions.h"
#include "platform/session/SessionSettings.h"

#include <algorithm>
#include <array>

namespace kv {

namespace {

// For example "123456/789": ten characters with '/' at index 6.
constexpr std::size_t InstallationIdentifierLength = 10;
constexpr std::size_t InstallationIdentifierSlash = 6;   // the 7th character

// Outputs travel back with whatever type the peer gave them; Empty and Null read as nothing.
std::string textOf(const Variant& v)
{
    // Empty and Null give the field's empty value without going through a conversion.
    return v.isEmpty() || v.isNull() ? std::string() : v.toString();
}
bool flagOf(const Variant& v)
{
    return v.isEmpty() || v.isNull() ? false : v.toBool();
}
std::int32_t numberOf(const Variant& v)
{
    return v.isEmpty() || v.isNull() ? 0 : v.toInt32();
}

// The session object is released however the call ends.
struct ReleaseOnExit {
    // A reference to the member, so the reset clears SessionObject itself.
    std::shared_ptr<IDispatchObj>& object;
    // Runs on every way out, including when Invoke's failure or CheckVResult raises.
    ~ReleaseOnExit() { object.reset(); }
};

} // namespace

TManagerSession::TManagerSession(SessionObjectSource source, std::filesystem::path tagKeyFile)
    : source_(source ? std::move(source) : DefaultSessionObjectSource()), tagKeyFile_(std::move(tagKeyFile))
{
}

void TManagerSession::GetConnectionString(std::string_view Descriptor, bool Shaped, Variant& VResult, std::string& Text)
{
    // Cleared up front; errors reach the caller as exceptions, never through VResult.
    VResult.clear();
    Resolve(Descriptor);
    // Both strings stay empty when no session object could be made.
    Text = Shaped ? StrConnectionShape : StrConnection;
}

void TManagerSession::GetCurrentConnectionString(bool Shaped, std::string& Text, Variant& VResult)
{
    GetConnectionString(ClientDescriptor, Shaped, VResult, Text);
}

bool TManagerSession::Resolve(std::string_view Descriptor)
{
    // Checked before the kept descriptor, so an identifier overwrites HlNumber even after a
    // descriptor was resolved.
    if (IsInstallationIdentifier(Descriptor)) {
        HlNumber = std::string(Descriptor);
        return true;
    }
    // Once a descriptor is kept, later calls ask nothing, whatever descriptor they pass.
    if (!ClientDescriptor.empty()) return true;
    // For an untagged text DecodeDescriptor answers the current flag, which is false while nothing
    // is kept, so the raw text is stored.
    if (!DecodeDescriptor(Descriptor)) ClientDescriptor = std::string(Descriptor);
    FetchAccessInformation();
    return true;
}

bool TManagerSession::DecodeDescriptor(std::string_view Descriptor)
{
    // An untagged text leaves the record untouched.
    if (!Descriptor.starts_with(TaggedDescriptorTag)) return DescriptorDecoded;
    // The whole text, tag included, is measured before any private-key work is done.
    if (Descriptor.size() > MaxTaggedDescriptorLength)
        throw ECipherError("El descriptor de cliente tiene " + std::to_string(Descriptor.size()) +
                           " caracteres; el máximo es " + std::to_string(MaxTaggedDescriptorLength));
    // Deciphered first, so that a failure leaves the record as it was.
    std::string plain = DecryptTextWithOwnerOnlyKey(Descriptor.substr(TaggedDescriptorTag.size()), tagKeyFile(),
                                                    MaxTaggedDescriptorCipherBlocks);
    // Assigned only once deciphering has succeeded.
    ClientDescriptor = std::move(plain);
    DescriptorDecoded = true;
    return DescriptorDecoded;
}

bool TManagerSession::IsInstallationIdentifier(std::string_view Text)
{
    return Text.size() == InstallationIdentifierLength && Text[InstallationIdentifierSlash] == '/';
}

bool TManagerSession::EnsureSessionObject()
{
    if (SessionObject) return true;
    try {
        // Only std::exception is caught; anything else propagates to the caller.
        SessionObject = source_();
    } catch (const std::exception& e) {
        // The owner sees empty connection strings and reports them; the log keeps the reason.
        try {
            // A failure to log is swallowed too, so the caller still gets false.
            LogFile().WriteException(ltFail, "TManagerSession.EnsureSessionObject", e);
        } catch (...) {
        }
        SessionObject.reset();
    }
    return SessionObject != nullptr;
}

void TManagerSession::FetchAccessInformation()
{
    if (!EnsureSessionObject()) return;
    ReleaseOnExit release{SessionObject};

    Variant hlNumber(HlNumber), userName(UserName), companyName(CompanyName), terminalName(TerminalName);
    Variant cdTalvo(CDTalvo), strConnection(StrConnection), strConnectionShape(StrConnectionShape);
    Variant companyId(CompanyId), userId(UserID), permissions;
    Variant cantRegBuscar(CantRegBuscar), cantRegMultidim(CantRegMultidim), tamReportes(TamReportes);
    Variant isAdmin(IsAdmin), isDomainAdmin(IsDomainAdmin), domainId(DomainId), countryCode(CountryCode), value;
    // Outputs go as typed references to the local variants; the permissions and the result go as
    // plain references.
    const auto out = [](Variant& v) { return Variant::typedReference(v); };
    // The operation's order; the wire takes the last argument first.
    std::array<Variant, 19> args{Variant(ClientDescriptor), out(hlNumber), out(userName), out(companyName),
                                 out(terminalName), out(cdTalvo), out(strConnection), out(strConnectionShape),
                                 out(companyId), out(userId), Variant::reference(permissions), out(cantRegBuscar),
                                 out(cantRegMultidim), out(tamReportes), out(isAdmin), out(isDomainAdmin),
                                 out(domainId), out(countryCode), Variant::reference(value)};
    // After reversing, args[0] is the result slot and args[18] the descriptor.
    std::reverse(args.begin(), args.end());
    ExcepInfo excep;
    // No result pointer is given: the VResult comes back through `value`, the last argument.
    if (const HResult hr = SessionObject->Invoke(GetAccessInformationDispId, DISPATCH_METHOD, args, nullptr, &excep);
        Failed(hr))
        raiseInvokeFailure(hr, excep);
    // Frees the object as soon as the call returns; the guard covers the paths that raise.
    SessionObject.reset();

    HlNumber = textOf(hlNumber);
    UserName = textOf(userName);
    CompanyName = textOf(companyName);
    TerminalName = textOf(terminalName);
    CDTalvo = flagOf(cdTalvo);
    StrConnection = textOf(strConnection);
    StrConnectionShape = textOf(strConnectionShape);
    CompanyId = numberOf(companyId);
    UserID = numberOf(userId);
    CantRegBuscar = numberOf(cantRegBuscar);
    CantRegMultidim = numberOf(cantRegMultidim);
    TamReportes = numberOf(tamReportes);
    IsAdmin = flagOf(isAdmin);
    IsDomainAdmin = flagOf(isDomainAdmin);
    DomainId = numberOf(domainId);
    CountryCode = textOf(countryCode);
    // Kept before the check, so after EInfoVResult raises, both Result and the fields already hold
    // the answer.
    Result = value;
    CheckVResult(Result);
}

std::filesystem::path TManagerSession::tagKeyFile() const
{
    // With no key path given, the settings are read again at each call.
    return tagKeyFile_.empty() ? LoadSessionSettings().descriptorTagKeyFile : tagKeyFile_;
}

} // namespace kv
