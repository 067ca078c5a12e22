#pragma once
// Thin views of the log-on server's user and company objects. Each operation asks the server for
// the object anew, so a view stays right across a change of company or a reconnection.

#include "launcher/core/MenuPlatformAdapter.h"

#include <memory>

namespace kv::launcher {

class TUserAdapterTalvo : public IUserAdapter {
public:
    explicit TUserAdapterTalvo(std::shared_ptr<logon::ILogOn> server) : server_(std::move(server)) {}

    std::string UserName() override;
    std::string UserText2() override;
    std::string CommandLineUser() override;
    bool PlatformAccount() override;
    std::string EncryptedPassword() override;
    Variant UserCompanies() override;

private:
    logon::ILogOnUser& User();
    std::shared_ptr<logon::ILogOn> server_;
    std::shared_ptr<logon::ILogOnUser> user_;   // the latest object asked for, kept for the call
};

class TCompanyAdapterTalvo : public ICompanyAdapter {
public:
    explicit TCompanyAdapterTalvo(std::shared_ptr<logon::ILogOn> server) : server_(std::move(server)) {}

    std::string CompanyName() override;
    std::string CompanyHint() override;
    std::string CompanyId() override;
    Variant ModulesRecordset() override;

private:
    logon::ILogOnCompany& Company();
    std::shared_ptr<logon::ILogOn> server_;
    std::shared_ptr<logon::ILogOnCompany> company_;
};

} // namespace kv::launcher
