/*
 * Adapts ILogOn onto a late-bound dispatch object. Each method packs its arguments into Variants
 * in a fixed order, calls the server by method number through CallById, and converts the answer
 * with TextOf, toBool or toInt32. Output strings travel as references to a local Variant that is
 * read back after the call. The user, company, session and error-information objects the server
 * returns are wrapped by heldAs into small classes. These classes share that same call pattern
 * through HeldObject, and each keeps its late-bound object alive as long as the wrapper lives.
 */
#include "platform/logon/DispatchLogOn.h"

#include "platform/logon/LateCalls.h"
#include "platform/logon/LogOnMethods.h"

#include <stdexcept>

namespace kv::logon {

namespace {

// The base of the objects the server hands out: each holds its late-bound object.
class HeldObject {
public:
    // heldAs only builds a holder from a non-null object, which call depends on because it
    // dereferences object_ without a test.
    explicit HeldObject(std::shared_ptr<IDispatchObj> object) : object_(std::move(object)) {}

protected:
    // Arguments go positionally in list order; the empty default serves the getters that take no
    // arguments.
    Variant call(DispId id, std::initializer_list<Variant> args = {}) { return CallById(*object_, id, args); }
    std::string text(DispId id, std::initializer_list<Variant> args = {}) { return TextOf(call(id, args)); }

private:
    std::shared_ptr<IDispatchObj> object_;
};

// HeldObject is inherited privately (the class default), so call and text stay out of the
// ILogOnUser interface that callers see.
class DispatchUser : public ILogOnUser, HeldObject {
public:
    using HeldObject::HeldObject;
    bool ChangePassword(const std::string& oldPassword, const std::string& newPassword) override
    {
        return call(user_method::ChangePassword, {Variant(oldPassword), Variant(newPassword)}).toBool();
    }
    std::string UserName() override { return text(user_method::UserName); }
    Variant UserCompanies() override { return call(user_method::UserCompanies); }
    std::string UserText2() override { return text(user_method::UserText2); }
    bool PlatformAccount() override { return call(user_method::PlatformAccount).toBool(); }
    std::string CommandLineUser() override { return text(user_method::CommandLineUser); }
    std::string EncryptedPassword() override { return text(user_method::EncryptedPassword); }
};

class DispatchCompany : public ILogOnCompany, HeldObject {
public:
    using HeldObject::HeldObject;
    Variant ModulesRecordset(std::int32_t reserved, Variant& result) override
    {
        // result goes by reference so the server can fill it; the method's own value comes back
        // separately as the call's result.
        return call(company_method::ModulesRecordset, {Variant(reserved), Variant::reference(result)});
    }
    Variant MenuItems(std::int32_t reserved, std::int32_t module, Variant& result) override
    {
        return call(company_method::MenuItems, {Variant(reserved), Variant(module), Variant::reference(result)});
    }
    std::string HelpFileName(std::int32_t reserved, std::int32_t module) override
    {
        return text(company_method::HelpFileName, {Variant(reserved), Variant(module)});
    }
    std::string CompanyId() override { return text(company_method::CompanyId); }
    std::string CompanyName() override { return text(company_method::CompanyName); }
    std::string CompanyHint() override { return text(company_method::CompanyHint); }
    std::string ClientDescriptor() override { return text(company_method::ClientDescriptor); }
};

class DispatchSession : public ILogOnSession, HeldObject {
public:
    using HeldObject::HeldObject;
    std::string CountryCode() override { return text(session_method::CountryCode); }
    std::string SystemKind() override { return text(session_method::SystemKind); }
    Variant PictureVariant() override { return call(session_method::PictureVariant); }
};

class DispatchErrorInfo : public ILogOnErrorInfo, HeldObject {
public:
    using HeldObject::HeldObject;
    std::string DetailFor(std::int32_t code, const std::string& message) override
    {
        return text(error_info_method::DetailFor, {Variant(code), Variant(message)});
    }
};

// The object a method answers, wrapped as T; null when the server has none.
template <class T> std::shared_ptr<T> heldAs(const Variant& value)
{
    // When DispatchOf finds no object in the answer, this gives null rather than a wrapper around
    // nothing.
    auto object = DispatchOf(value);
    return object ? std::make_shared<T>(std::move(object)) : nullptr;
}

} // namespace

DispatchLogOn::DispatchLogOn(std::shared_ptr<IDispatchObj> server) : server_(std::move(server))
{
    // Checked once here so that every method below can dereference server_ without testing it.
    if (!server_) throw std::invalid_argument("DispatchLogOn needs the log-on server's object");
}

bool DispatchLogOn::LogOn(const std::string& installationId, bool accountFlag, const std::string& user,
                          const std::string& password, const std::string& company, const std::string& programTitle,
                          std::int32_t ownerWindow, std::int32_t first, std::int32_t second, std::string& message)
{
    // Receives the server's message by reference. It is copied into message whether or not the
    // log-on succeeds; if CallById throws, message is left as the caller passed it.
    Variant out;
    // Ten arguments in the interface's order, with the company between the password and the
    // program title and the output last.
    const Variant signedOn = CallById(*server_, method::LogOn,
                                      {Variant(installationId), Variant(accountFlag), Variant(user), Variant(password),
                                       Variant(company), Variant(programTitle), Variant(ownerWindow), Variant(first),
                                       Variant(second), Variant::reference(out)});
    message = TextOf(out);
    return signedOn.toBool();
}

// Shared by LogOnVariant1 and LogOnVariant2, which differ only in the method number. It takes
// LogOn's argument list without the company: nine arguments with the output reference last.
bool DispatchLogOn::logOnVariant(DispId id, const std::string& installationId, bool accountFlag,
                                 const std::string& user, const std::string& password,
                                 const std::string& programTitle, std::int32_t ownerWindow, std::int32_t first,
                                 std::int32_t second, std::string& message)
{
    Variant out;
    const Variant signedOn =
        CallById(*server_, id,
                 {Variant(installationId), Variant(accountFlag), Variant(user), Variant(password), Variant(programTitle),
                  Variant(ownerWindow), Variant(first), Variant(second), Variant::reference(out)});
    message = TextOf(out);
    return signedOn.toBool();
}

bool DispatchLogOn::LogOnVariant1(const std::string& installationId, bool accountFlag, const std::string& user,
                                  const std::string& password, const std::string& programTitle,
                                  std::int32_t ownerWindow, std::int32_t first, std::int32_t second,
                                  std::string& message)
{
    return logOnVariant(method::LogOnVariant1, installationId, accountFlag, user, password, programTitle, ownerWindow,
                        first, second, message);
}

bool DispatchLogOn::LogOnVariant2(const std::string& installationId, bool accountFlag, const std::string& user,
                                  const std::string& password, const std::string& programTitle,
                                  std::int32_t ownerWindow, std::int32_t first, std::int32_t second,
                                  std::string& message)
{
    return logOnVariant(method::LogOnVariant2, installationId, accountFlag, user, password, programTitle, ownerWindow,
                        first, second, message);
}

bool DispatchLogOn::ChangeCompany(std::int32_t companyId, std::string& message)
{
    Variant out;
    // The company id goes as a number, and the message comes back through out the same way as in
    // LogOn.
    const Variant switched = CallById(*server_, method::ChangeCompany, {Variant(companyId), Variant::reference(out)});
    message = TextOf(out);
    return switched.toBool();
}

// These calls' results are discarded; only a raised failure reaches the caller.
void DispatchLogOn::Reconnect() { CallById(*server_, method::Reconnect); }
void DispatchLogOn::LogOff() { CallById(*server_, method::LogOff); }
void DispatchLogOn::WriteLogLine(const std::string& text) { CallById(*server_, method::WriteLogLine, {Variant(text)}); }

std::string DispatchLogOn::GetProgramVersion(const std::string& programFile)
{
    return TextOf(CallById(*server_, method::GetProgramVersion, {Variant(programFile)}));
}

// Shared by the getters below that take no arguments and answer text.
std::string DispatchLogOn::text(DispId id) { return TextOf(CallById(*server_, id)); }
std::string DispatchLogOn::GetInstallationId() { return text(method::GetInstallationId); }
std::string DispatchLogOn::GetServerName() { return text(method::GetServerName); }
std::string DispatchLogOn::GetProgramFolder() { return text(method::GetProgramFolder); }
std::string DispatchLogOn::GetClientFolder() { return text(method::GetClientFolder); }
std::string DispatchLogOn::GetPlatformVersion() { return text(method::GetPlatformVersion); }
std::string DispatchLogOn::GetLogOnStatusText() { return text(method::GetLogOnStatusText); }
std::int32_t DispatchLogOn::GetLogOnStatus() { return CallById(*server_, method::GetLogOnStatus).toInt32(); }

// Each call builds a new wrapper around whatever object the server returns this time, or answers
// null when it returns none.
std::shared_ptr<ILogOnUser> DispatchLogOn::GetUser()
{
    return heldAs<DispatchUser>(CallById(*server_, method::GetUser));
}
std::shared_ptr<ILogOnCompany> DispatchLogOn::GetCompany()
{
    return heldAs<DispatchCompany>(CallById(*server_, method::GetCompany));
}
std::shared_ptr<ILogOnSession> DispatchLogOn::GetSession()
{
    return heldAs<DispatchSession>(CallById(*server_, method::GetSession));
}
std::shared_ptr<ILogOnErrorInfo> DispatchLogOn::GetErrorInfo()
{
    return heldAs<DispatchErrorInfo>(CallById(*server_, method::GetErrorInfo));
}

} // namespace kv::logon
