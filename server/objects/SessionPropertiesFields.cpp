/*
 * Lists each session field's name in the text together with the record member that holds it, in
 * the order the text is written. The writer, the reader and the single-line pass all walk this
 * table, so a field added here is covered by all three.
 */
#include "server/objects/SessionPropertiesFields.h"

namespace kv::objects {

using R = recSessionProperties;

// The names are the keys of the stored text. Renaming one makes texts written before the change
// read that field as empty, 0 or false.
const std::array<SessionField, 30> SessionFields{{
    {"UserName", &R::UserName},
    {"IdUsuario", &R::IdUsuario},
    {"CompanyName", &R::CompanyName},
    {"TerminalName", &R::TerminalName},
    {"UserDescriptor", &R::UserDescriptor},
    {"CompanyDescriptor", &R::CompanyDescriptor},
    {"IdDomain", &R::IdDomain},
    {"Domain", &R::Domain},
    {"FullUserName", &R::FullUserName},
    {"UserQryType", &R::UserQryType},
    {"UserType", &R::UserType},
    {"Password", &R::Password},
    {"IdCompany", &R::IdCompany},
    {"StrConnection", &R::StrConnection},
    {"StrConnectionShape", &R::StrConnectionShape},
    {"FinderMaxRecords", &R::FinderMaxRecords},
    {"MultidimMaxRecords", &R::MultidimMaxRecords},
    {"MaxReportSize", &R::MaxReportSize},
    {"TotalAccess", &R::TotalAccess},
    {"MaxFinder", &R::MaxFinder},
    {"OLAPServer", &R::OLAPServer},
    {"OLAPDatabase", &R::OLAPDatabase},
    {"AuditLogical", &R::AuditLogical},
    {"AuditSecurity", &R::AuditSecurity},
    {"AuditTechnical", &R::AuditTechnical},
    {"DomainLong", &R::DomainLong},
    {"DomainMaxUsers", &R::DomainMaxUsers},
    {"DomainMaxCompanies", &R::DomainMaxCompanies},
    {"HlNumber", &R::HlNumber},
    {"CountryCode", &R::CountryCode},
}};

} // namespace kv::objects
