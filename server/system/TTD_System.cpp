/*
 * Builds and rebuilds one installation's in-memory state. StartUp runs the start-up reads, reading
 * the processes through the system's own data module on the side, and then loads the dictionary
 * from them in dependency order. A reload or a Refresh first drops every session's dictionary
 * links and empties the dictionary. Afterwards RelinkSessions links each session again by its kept
 * ids and deletes those whose user no longer exists.
 */
#include "server/system/TTD_System.h"

#include "platform/log/TLogFile.h"
#include "platform/result/PlatformExceptions.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/core/Seams.h"
#include "runtime/text/Text.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"
#include "server/system/InstallationModules.h"
#include "server/system/StartUpReads.h"

#include <utility>
#include <vector>

namespace kv::system {

namespace {

constexpr std::size_t kServerNameLength = 50;

} // namespace

TTD_System::TTD_System(std::string hlNumber) : hlNumber_(std::move(hlNumber)) {}

TTD_System::~TTD_System() = default;

void TTD_System::StartUp()
{
    const std::string P = "TTD_System.StartUp - Llave: " + hlNumber_;
    LogFile().WriteLog(ltStart, P);
    if (!fIDictionaryR_) fIDictionaryR_ = std::make_unique<dictionary::TTalvo_DictionaryMtsR>(hlNumber_);
    // Cut to 50 characters; ClientDescriptor later uses only the first 20.
    serverName_ = computerNameSource().computerName().substr(0, kServerNameLength);
    // A second start-up reloads: the items the sessions point at go, so the sessions are linked
    // again afterwards, as a refresh does.
    const bool reload = std::exchange(loaded_, false);
    // Only a start-up after a load began clears and relinks; Refresh sets loaded_ to false first,
    // so it does this work itself and StartUp does not repeat it.
    if (reload) {
        sessions_.ClearDictionaryLinks();
        dictionary_.Clear();
    }

    // The processes are read through the system's own data module while the other reads run.
    StartUpReads reads(hlNumber_);
    RecordsetRef processes;
    reads.Run([&] { processes = DoStartUpProcesses(); });
    reads.Check(P);

    systemVersion_ = reads.Version;
    const auto server = sysinfo::TKvSysInfoGateWay::SysServerNewInstance(hlNumber_);
    systemDir_ = server->ServerSystemDir();
    // Set before loading, so a load that raises part-way still counts as begun, and the next
    // StartUp empties what it left.
    loaded_ = true;
    LoadDictionary(reads, processes);
    countryCode_ = GetCountryCode(server->CountryCustomization());
    if (reload) RelinkSessions();
    LogFile().WriteLog(ltDown, P);
}

void TTD_System::LoadDictionary(const StartUpReads& reads, const RecordsetRef& processes)
{
    // A read that succeeded always hands back a recordset; an empty one stands in otherwise.
    const auto rows = [](const Variant& v) {
        // The first four loaders are always given a recordset, if need be an empty one; the last
        // three may be given none.
        RecordsetRef rs = VarToRecordsetRef(v);
        return rs ? rs : Recordset::Create();
    };
    dictionary_.LoadDomains(*rows(reads.Domains));
    dictionary_.LoadServers(*rows(reads.Servers));
    dictionary_.LoadUpdateSources(*rows(reads.UpdateSources));
    dictionary_.LoadDomainObjects(*rows(reads.Roles), *rows(reads.Users), *rows(reads.Companies),
                                  CompanyPasswords::Enciphered);
    // None when DoStartUpProcesses failed, and LoadProcesses accepts that.
    dictionary_.LoadProcesses(processes.get());
    dictionary_.LoadAdministratorAccesses(VarToRecordsetRef(reads.AdmAccess).get());
    dictionary_.LoadDllFiles(VarToRecordsetRef(reads.DllFiles).get());
}

RecordsetRef TTD_System::DoStartUpProcesses()
{
    const std::string text = "TTD_System.DoStartUpProcesses - " + hlNumber_;
    LogFile().WriteLog(ltStart, text);
    RecordsetRef processes;
    try {
        if (!fIDictionaryR_) fIDictionaryR_ = std::make_unique<dictionary::TTalvo_DictionaryMtsR>(hlNumber_);
        const std::string modules = InstallationModules(*fIDictionaryR_);
        LogFile().WriteAudit("aIDictionaryR.GetProcesses");
        Variant data, value;
        fIDictionaryR_->GetProcesses(modules, data, value);
        CheckVResult(value);
        processes = VarToRecordsetRef(data);
        procesosIniciados_ = true;
    } catch (const std::exception& error) {
        LogFile().WriteException(ltFail, text, error);
        procesosIniciados_ = false;
        // Any failure leaves no processes and a false ProcesosIniciados, so start-up carries on
        // without them.
        processes = nullptr;
    } catch (...) {
        LogFile().WriteLog(ltFail, text + "(Excepción desconocida)");
        procesosIniciados_ = false;
        processes = nullptr;
    }
    LogFile().WriteLog(ltDown, text);
    return processes;
}

void TTD_System::Refresh()
{
    const std::string text = "TTD_System.Refresh - Llave: " + hlNumber_;
    LogFile().WriteLog(ltStart, text);
    sessions_.ClearDictionaryLinks();
    dictionary_.Clear();
    loaded_ = false;
    // If StartUp raises, RelinkSessions is skipped and the sessions stay unlinked.
    StartUp();
    RelinkSessions();
    LogFile().WriteLog(ltDown, text);
}

// Every session is linked again by the ids it kept; one whose user is gone is deleted.
void TTD_System::RelinkSessions()
{
    std::vector<TTD_Session*> orphans;
    for (const auto& session : sessions_) {
        // A kept domain id of 0 marks a general administrator, who is looked up among the general
        // administrators instead of in a domain.
        if (session->KeptDomainId() != 0) {
            if (TTD_Domain* domain = dictionary_.TD_Domains().FindById(session->KeptDomainId())) {
                if (session->KeptUserId() != 0)
                    session->SetTD_User(domain->TD_Users().FindById(session->KeptUserId()));
                if (session->KeptCompanyId() != 0)
                    session->SetTD_Company(domain->TD_Companies().FindById(session->KeptCompanyId()));
            }
        } else {
            session->SetTD_User(dictionary_.TD_GeneralAdmUsers().FindById(session->KeptUserId()));
        }
        // A session whose domain is gone, or whose kept user id is 0 inside a domain, also ends up
        // without a user and is deleted.
        if (!session->TD_User()) orphans.push_back(session.get());
    }
    // Deleted after the walk, because Delete erases from the list being walked.
    for (TTD_Session* session : orphans) sessions_.Delete(session);
}

std::string TTD_System::GetCountryCode(const std::string& countryCustomization)
{
    const std::string line = "TTD_System.GetCountryCode - Llave: " + hlNumber_;
    LogFile().WriteLog(ltStart, line);
    // Only upper-cased, so an empty customization gives an empty code.
    std::string code = text::upper(countryCustomization);
    LogFile().WriteLog(ltDown, line + " - CountryCode: " + code);
    return code;
}

} // namespace kv::system
