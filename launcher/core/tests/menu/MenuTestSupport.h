#pragma once
// What the menu adapter's tests share: a scripted log-on server (its company's module and menu
// rows, the session's country), recordsets built from small tables, a temporary installation
// folder that the system-information service reports as the system folder, and the lines the
// adapter wrote to the log.

#include "launcher/core/MenuAdapterTalvo.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "runtime/data/Recordset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::launcher::menutest {

struct ModuleRow {
    std::int32_t number;
    std::string description;
};

struct MenuRow {
    std::int32_t access;
    std::string description;
    std::int32_t level;
    std::string program;   // empty: a folder
    std::string parameters;
    std::string folder;
    std::string help;      // ArchivoAyuda as text
};

RecordsetRef ModulesRecordset(const std::vector<ModuleRow>& rows);
RecordsetRef MenuRecordset(const std::vector<MenuRow>& rows);

class ScriptedCompany : public logon::ILogOnCompany {
public:
    Variant ModulesRecordset(std::int32_t reserved, Variant& result) override;
    Variant MenuItems(std::int32_t reserved, std::int32_t module, Variant& result) override;
    std::string HelpFileName(std::int32_t reserved, std::int32_t module) override;
    std::string CompanyId() override { return companyId; }
    std::string CompanyName() override { return "Empresa " + companyId; }
    std::string CompanyHint() override { return "Sugerencia"; }
    std::string ClientDescriptor() override { return {}; }

    std::string companyId = "1";
    Variant modules;                                  // what ModulesRecordset answers
    std::map<std::int32_t, Variant> menus;            // MenuItems by module
    bool failMenus = false;                           // MenuItems raises
    int menuCalls = 0;
    std::vector<std::int32_t> helpModules;            // HelpFileName's module arguments
};

class ScriptedUser : public logon::ILogOnUser {
public:
    bool ChangePassword(const std::string& oldPassword, const std::string& newPassword) override;
    std::string UserName() override { return "ANA"; }
    Variant UserCompanies() override { return {}; }
    std::string UserText2() override { return "Ana Pérez"; }
    bool PlatformAccount() override { return true; }
    std::string CommandLineUser() override { return " ana "; }
    std::string EncryptedPassword() override { return "0A1B"; }

    std::vector<std::string> passwords;   // old, new of each ChangePassword
};

class ScriptedSession : public logon::ILogOnSession {
public:
    std::string CountryCode() override { return country; }
    std::string SystemKind() override { return {}; }
    Variant PictureVariant() override { return {}; }
    std::string country = "AR";
};

class ScriptedLogOn : public logon::ILogOn {
public:
    bool LogOn(const std::string&, bool, const std::string&, const std::string&, const std::string&,
               const std::string&, std::int32_t, std::int32_t, std::int32_t, std::string&) override
    {
        return true;
    }
    bool LogOnVariant1(const std::string&, bool, const std::string&, const std::string&, const std::string&,
                       std::int32_t, std::int32_t, std::int32_t, std::string&) override
    {
        return true;
    }
    bool LogOnVariant2(const std::string&, bool, const std::string&, const std::string&, const std::string&,
                       std::int32_t, std::int32_t, std::int32_t, std::string&) override
    {
        return true;
    }
    bool ChangeCompany(std::int32_t companyId, std::string& message) override;
    void Reconnect() override { ++reconnects; }
    void LogOff() override { ++logOffs; }
    void WriteLogLine(const std::string&) override {}
    std::string GetProgramVersion(const std::string&) override { return {}; }
    std::string GetInstallationId() override { return installationId; }
    std::string GetServerName() override { return "SERVIDOR1"; }
    std::string GetProgramFolder() override { return "/opt/kovex/bin/"; }
    std::string GetClientFolder() override { return {}; }
    std::string GetPlatformVersion() override { return "5.1.0"; }
    std::string GetLogOnStatusText() override { return {}; }
    std::int32_t GetLogOnStatus() override { return 0; }
    std::shared_ptr<logon::ILogOnUser> GetUser() override { return user; }
    std::shared_ptr<logon::ILogOnCompany> GetCompany() override { return company; }
    std::shared_ptr<logon::ILogOnSession> GetSession() override { return session; }
    std::shared_ptr<logon::ILogOnErrorInfo> GetErrorInfo() override { return {}; }

    std::string installationId = "INST000001";
    std::shared_ptr<ScriptedUser> user = std::make_shared<ScriptedUser>();
    std::shared_ptr<ScriptedCompany> company = std::make_shared<ScriptedCompany>();
    std::shared_ptr<ScriptedSession> session = std::make_shared<ScriptedSession>();
    bool acceptCompanyChange = true;
    int reconnects = 0;
    int logOffs = 0;
};

// Answers every installation with the test's folder as system folder (and its "Wrk/" as
// working folder).
class FolderSysInfo : public sysinfo::SysInfoSource {
public:
    explicit FolderSysInfo(std::string systemDir) : systemDir_(std::move(systemDir)) {}
    std::string CachedGetClient(const std::string& Key, int DataOption) override;
    std::string GetClients(int) override { return {}; }
    std::string GetServer(const std::string&, int) override { return {}; }
    std::string GetServers(int) override { return {}; }
    std::string CachedGetPlatformClient() override { return {}; }

private:
    std::string systemDir_;
};

// An adapter signed on at a scripted server, with the in-memory tree as every module's tree and a
// fresh system folder (KOVEX_ROOT/system/).
class MenuAdapterTest : public ::testing::Test {
protected:
    MenuAdapterTest();
    ~MenuAdapterTest() override;

    void WriteSystemFile(const std::string& name, const std::string& content) const;
    // The adapter's log lines written since the test began (the message part of each line).
    std::vector<std::string> LogMessages() const;
    TMenuTree& TreeOf(std::int32_t module);
    TModuleObject& ModuleOf(std::int32_t module);

    std::filesystem::path systemDir;
    std::shared_ptr<ScriptedLogOn> server = std::make_shared<ScriptedLogOn>();
    int serversMade = 0;
    std::unique_ptr<FolderSysInfo> sysInfo;
    std::unique_ptr<sysinfo::ScopedSysInfoSource> sysInfoScope;
    std::unique_ptr<TMenuAdapterTalvo> adapter;
};

// The folder of this test process's KOVEX_ROOT (made fresh per process, removed at its end).
const std::filesystem::path& TestRoot();
// The adapter's log file.
std::filesystem::path LogFilePath();

} // namespace kv::launcher::menutest
