/*
 * Implements the user and company views. Each getter asks the log-on server for its current
 * object, keeps it in the view's member while the call runs and forwards the call to it. When the
 * server has no such object, it raises the same no-session message.
 */
#include "launcher/core/MenuAdapterTalvoObjects.h"

#include "runtime/core/Exceptions.h"

namespace kv::launcher {

namespace {

[[noreturn]] void noObject(const char* which)
{
    // `which` names the missing object, "usuario" or "empresa".
    throw Exception(std::string("El servidor de logueo no tiene ") + which + ": no hay una sesión iniciada");
}

} // namespace

logon::ILogOnUser& TUserAdapterTalvo::User()
{
    // Replaced on every call, so a null answer also clears the object kept before.
    user_ = server_->GetUser();
    if (!user_) noObject("usuario");
    return *user_;
}

std::string TUserAdapterTalvo::UserName() { return User().UserName(); }
std::string TUserAdapterTalvo::UserText2() { return User().UserText2(); }
std::string TUserAdapterTalvo::CommandLineUser() { return User().CommandLineUser(); }
bool TUserAdapterTalvo::PlatformAccount() { return User().PlatformAccount(); }
std::string TUserAdapterTalvo::EncryptedPassword() { return User().EncryptedPassword(); }
Variant TUserAdapterTalvo::UserCompanies() { return User().UserCompanies(); }

logon::ILogOnCompany& TCompanyAdapterTalvo::Company()
{
    company_ = server_->GetCompany();
    if (!company_) noObject("empresa");
    return *company_;
}

std::string TCompanyAdapterTalvo::CompanyName() { return Company().CompanyName(); }
std::string TCompanyAdapterTalvo::CompanyHint() { return Company().CompanyHint(); }
std::string TCompanyAdapterTalvo::CompanyId() { return Company().CompanyId(); }

Variant TCompanyAdapterTalvo::ModulesRecordset()
{
    Variant result;
    // The 0 is passed as it stands and the out argument `result` is dropped; only the returned
    // recordset goes back.
    return Company().ModulesRecordset(0, result);
}

} // namespace kv::launcher
