#pragma once
// The objects the log-on server hands out: the user, the company, the session's facts and the
// error information. Each asks its log-on server object anew at every call, so it always answers
// for the session that object holds now (a changed company included).

#include "runtime/com/DispatchTable.h"
#include "runtime/variant/Object.h"

#include <memory>

namespace kv::logond {

class TLogOnServer;

class LogOnChild : public DispatchObject, public Object {
public:
    explicit LogOnChild(std::shared_ptr<TLogOnServer> server) : server_(std::move(server)) {}
    TLogOnServer& Server() const { return *server_; }

private:
    std::shared_ptr<TLogOnServer> server_;
};

// ChangePassword, UserName, UserCompanies, UserText2, PlatformAccount, CommandLineUser, EncryptedPassword.
class LogOnUser : public LogOnChild {
public:
    using LogOnChild::LogOnChild;
    std::string className() const override { return "LogOnUser"; }

protected:
    const DispatchTable& dispatchTable() const noexcept override;
};

// ModulesRecordset, MenuItems, HelpFileName, CompanyId, CompanyName, CompanyHint, ClientDescriptor.
class LogOnCompany : public LogOnChild {
public:
    using LogOnChild::LogOnChild;
    std::string className() const override { return "LogOnCompany"; }

protected:
    const DispatchTable& dispatchTable() const noexcept override;
};

// CountryCode, SystemKind, PictureVariant.
class LogOnSessionFacts : public LogOnChild {
public:
    using LogOnChild::LogOnChild;
    std::string className() const override { return "LogOnSessionFacts"; }

protected:
    const DispatchTable& dispatchTable() const noexcept override;
};

// DetailFor.
class LogOnErrorInfo : public LogOnChild {
public:
    using LogOnChild::LogOnChild;
    std::string className() const override { return "LogOnErrorInfo"; }

protected:
    const DispatchTable& dispatchTable() const noexcept override;
};

} // namespace kv::logond
