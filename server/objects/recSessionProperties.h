#pragma once
// The fields of one signed-on session as the session object hands them to the data object, which
// keeps the live sessions. Texts are UTF-8; the permission values travel apart from it.

#include "server/objects/Vostrel_TLB.h"

#include <cstdint>
#include <string>

namespace kv::objects {

struct recSessionProperties {
    std::string UserName;
    std::int32_t IdUsuario = 0;
    std::string CompanyName;
    std::string TerminalName;
    std::string UserDescriptor;
    std::string CompanyDescriptor;
    std::int32_t IdDomain = 0;
    std::string Domain;
    std::string FullUserName;
    enQryType UserQryType = qtSimple;
    enTypeUser UserType = ufTalvo;
    std::string Password;
    std::int32_t IdCompany = 0;
    std::string StrConnection;
    std::string StrConnectionShape;
    std::int32_t FinderMaxRecords = 0;
    std::int32_t MultidimMaxRecords = 0;
    std::int32_t MaxReportSize = 0;
    bool TotalAccess = false;
    bool MaxFinder = false;
    std::string OLAPServer;
    std::string OLAPDatabase;
    bool AuditLogical = false;
    bool AuditSecurity = false;
    bool AuditTechnical = false;
    std::string DomainLong;
    std::int32_t DomainMaxUsers = 0;
    std::int32_t DomainMaxCompanies = 0;
    std::string HlNumber;
    std::string CountryCode;

    bool operator==(const recSessionProperties&) const = default;
};

} // namespace kv::objects
