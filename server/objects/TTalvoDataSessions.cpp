// The data object's sessions: adding and removing them, and refreshing the dictionary under them
// with the access each session derives from its roles.

#include "server/objects/TTalvoData.h"

#include "platform/except/ETalvo.h"
#include "platform/result/PlatformExceptions.h"
#include "runtime/data/Recordset.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"
#include "server/objects/SessionPropertiesText.h"
#include "server/objects/TTalvoDataFrame.h"
#include "server/system/Descriptor.h"
#include "server/system/TTD_System.h"

namespace kv::objects {

using namespace kv::system;

namespace {

// Links a new session to its user, company and company descriptor as the sign-on named them:
// within the domain when there is one, else among the general administrators.
void LinkNewSession(TTD_Session& session, TTD_Dictionary& dictionary, const recSessionProperties& r)
{
    // The domain id comes from the session record; 0 or an unknown id falls to the general
    // administrators with no company.
    if (TTD_Domain* domain = dictionary.TD_Domains().FindById(r.IdDomain)) {
        session.SetTD_Company(domain->TD_Companies().FindByName(r.CompanyName));
        // This is set after the company so the descriptor choice sees it. A company found by name
        // gets a fresh descriptor; no company (a blank or unknown name) gets the dictionary's
        // no-company one.
        session.SetCompanyDescriptor(session.TD_Company() ? NewDescriptor() : dictionary.NoCompanyDescriptor());
        session.SetTD_User(domain->TD_Users().FindByName(r.UserName));
    } else {
        session.SetTD_User(dictionary.TD_GeneralAdmUsers().FindByName(r.UserName));
        session.SetCompanyDescriptor(dictionary.NoCompanyDescriptor());
    }
}

void ApplyMergedRoles(TTD_Session& session, const MergedRoles& merged)
{
    session.TotalAccess = merged.TotalAccess;
    session.TalvoAccess = BitmapToVariant(merged.Access.TalvoAccess);
    session.CustomAccess = BitmapToVariant(merged.Access.CustomAccess);
    session.CantRegistroMultidimensional = merged.CantRegistroMultidimensional;
    session.TamanioReporte = merged.TamanioReporte;
    session.CantRegistroBuscar = merged.CantRegistroBuscar;
    session.BuscarMaximo = merged.BuscarMaximo;
}

} // namespace

void TTalvoData::AddSession(std::string& ASession, const Variant& aCustomAccess, const Variant& aTalvoAccess,
                            Variant& Value)
{
    LogStart(MethodLine("AddSession"));
    InitializeTalvoData();
    recSessionProperties r = SessionRecordFromText(ASession);
    Handled("AddSession", r, Value, [&] {
        TTD_System& system = GetSystem(r.HlNumber);
        TTD_Sessions& sessions = system.TD_Sessions();
        // A session already open for the same user, terminal and company is reused as it is: its
        // access values are not updated, and only its descriptors are returned.
        TTD_Session* session = sessions.GetSessionByIds(r.IdUsuario, r.TerminalName, r.IdCompany);
        if (!session) {
            TTD_Session& added = sessions.Add(&system);
            LinkNewSession(added, system.TD_Dictionary(), r);
            if (!added.TD_User()) {
                // The session is added before its user can be linked, so one whose user name
                // matched no one is deleted again before the error, leaving no session without a
                // user.
                sessions.Delete(&added);
                throw ETalvo(ObjectName, "AddSession", 1005, "");
            }
            LogAudit("TTalvoData.AddSession - AddSession - TD_User: " + added.TD_User()->NombreUsuario +
                     " - CompanyDescriptor:" + MaskDescriptor(added.CompanyDescriptor()));
            TTD_Terminal* terminal = system.TD_Terminals().GetTerminalByName(r.TerminalName);
            // Terminals are shared by name; the first sign-on from a terminal adds it.
            if (!terminal) {
                terminal = &system.TD_Terminals().Add(r.TerminalName);
                LogAudit("TTalvoData.AddSession - AddTerminal: " + r.TerminalName);
            }
            added.SetTD_Terminal(terminal);
            // The access values and limits are taken as the caller sends them; no roles are merged
            // here.
            added.TotalAccess = r.TotalAccess;
            added.TalvoAccess = aTalvoAccess;
            added.CustomAccess = aCustomAccess;
            added.BuscarMaximo = r.MaxFinder;
            added.CantRegistroBuscar = r.FinderMaxRecords;
            added.CantRegistroMultidimensional = r.MultidimMaxRecords;
            added.TamanioReporte = r.MaxReportSize;
            added.StartLoginDate = Now();
            session = &added;
        }
        // Both descriptors, fresh or from the reused session, go back in the properties text,
        // which replaces ASession only when every step succeeded.
        r.UserDescriptor = session->UserDescriptor();
        r.CompanyDescriptor = session->CompanyDescriptor();
        ASession = SessionRecordToText(r);
    });
    LogDown(MethodLine("AddSession"));
}

void TTalvoData::RemoveSession(const std::string& hlNumber, const std::string& userDescriptor,
                               const std::string& companyDescriptor, Variant& Value)
{
    LogStart(MethodLine("RemoveSession"));
    InitializeTalvoData();
    Handled("RemoveSession", CallTexts{hlNumber, {}, {}, {}}, Value, [&] {
        TTD_Sessions& sessions = GetSystem(hlNumber).TD_Sessions();
        // Descriptors that match no session are ignored, so removing a session twice is not an
        // error.
        if (TTD_Session* session = sessions.GetSessionByDescriptors(userDescriptor, companyDescriptor))
            sessions.Delete(session);
    });
    LogDown(MethodLine("RemoveSession"));
}

void TTalvoData::Refresh(reInformation kind, const std::string& hlNumber, Variant& Value)
{
    LogStart(MethodLine("Refresh"));
    InitializeTalvoData();
    Handled("Refresh", CallTexts{hlNumber, {}, {}, {}}, Value, [&] {
        // Domains are refreshed for every kind; only users, roles and permissions also recompute
        // the access of the open sessions.
        RefreshDomains(hlNumber);
        if (kind != reUsers && kind != reRoles && kind != rePermisos) return;
        // A blank or whitespace number means every cached installation.
        if (!text::trim(hlNumber).empty()) {
            RefreshSessionRoles(GetSystem(hlNumber));
            return;
        }
        // No failure is caught per installation here, so one that fails stops the role refresh of
        // the installations after it.
        for (const CacheEntry& entry : cache_) RefreshSessionRoles(*entry.system);
    });
    LogDown(MethodLine("Refresh"));
}

// A blank identifier refreshes every installation; one that fails is logged and the others go on.
void TTalvoData::RefreshDomains(const std::string& hlNumber)
{
    LogStart("TTalvoData.RefreshDomains");
    if (!text::trim(hlNumber).empty()) {
        TTD_System& system = GetSystem(hlNumber);
        system.Refresh();
        // The stored cipher blocks are kept for the installation only after Refresh returns.
        KeepStoredCipherBlocks(system.HlNumber());
    } else {
        for (const CacheEntry& entry : cache_) {
            try {
                entry.system->Refresh();
                KeepStoredCipherBlocks(entry.hlNumber);
            } catch (const std::exception& error) {
                ObjectLog().WriteException(ltError, "TD_System_Refresh", error);
            }
        }
    }
    LogDown("TTalvoData.RefreshDomains");
}

// The first failure (a user left without roles) stops the walk: the sessions before it keep what
// they were given.
void TTalvoData::RefreshSessionRoles(TTD_System& system)
{
    TTD_Dictionary& dictionary = system.TD_Dictionary();
    for (const auto& session : system.TD_Sessions()) {
        TTD_User* user = session->TD_User();
        // Sessions without a user are skipped and keep what they had.
        if (!user) continue;
        TTD_Domain* domain = dictionary.TD_Domains().FindById(user->IdDominioCuenta);
        // A session with a company in an existing domain gets its roles merged again;
        // GetRolesOfUser throws when the user has none there, and that ends the walk.
        if (session->TD_Company() && domain) {
            const std::string roles =
                GetRolesOfUser(system.HlNumber(), user->IdUser, session->TD_Company()->IdEmpresa);
            ApplyMergedRoles(*session, domain->TD_Roles().MergeRoles(roles));
        } else {
            const AccessBitmaps access = dictionary.TD_AdministratorAccesses().GetAdministratorAccess(user->IdUser);
            // Otherwise the administrator accesses apply and BuscarMaximo is set; TotalAccess and
            // the record limits keep their earlier values.
            session->BuscarMaximo = true;
            session->TalvoAccess = BitmapToVariant(access.TalvoAccess);
            session->CustomAccess = BitmapToVariant(access.CustomAccess);
        }
    }
}

std::string TTalvoData::GetRolesOfUser(const std::string& hlNumber, std::int32_t userId, std::int32_t companyId)
{
    // Roles are asked for by company, so company 0 is refused with 1523 before any data module is
    // made.
    if (companyId == 0) throw ETalvo(ObjectName, "Login", 1523, "");
    Variant data, value;
    NewDataModule(hlNumber).GetRolesByUserIdCompanyId(userId, companyId, data, value);
    // Raises the data module's own error result before the rows are read.
    CheckVResult(value);
    const RecordsetRef rows = VarToRecordsetRef(data);
    // No recordset, a closed one or no rows all mean the user has no roles in that company,
    // reported as 1010.
    if (!rows || rows->State() != adStateOpen || rows->RecordCount() == 0) throw ETalvo(ObjectName, "Login", 1010, "");
    std::string names;
    // Each name ends with a newline, so roles A and B give "A\nB\n", the text MergeRoles takes.
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) names += VarToStr(rows->Value("NombreRol")) + "\n";
    return names;
}

} // namespace kv::objects
