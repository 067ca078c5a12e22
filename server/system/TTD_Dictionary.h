#pragma once
// The in-memory copy of one installation's administration dictionary, filled by the loaders from
// the recordsets of the dictionary data module. Loaders raise when a field they read is missing or
// an action number fits no bitmap; lookups never raise.

#include "runtime/data/Recordset.h"
#include "server/system/DictionaryAccounts.h"
#include "server/system/DictionaryCatalogs.h"

#include <string>

namespace kv::system {

// How the companies recordset holds ClaveBD.
enum class CompanyPasswords { Clear, Enciphered };

class TTD_Dictionary {
public:
    TTD_Dictionary() = default;
    TTD_Dictionary(const TTD_Dictionary&) = delete;
    TTD_Dictionary& operator=(const TTD_Dictionary&) = delete;

    TTD_Domains& TD_Domains() noexcept { return domains_; }
    TTD_Servers& TD_Servers() noexcept { return servers_; }
    TTD_Users& TD_GeneralAdmUsers() noexcept { return generalAdmUsers_; }
    TTD_Processes& TD_Processes() noexcept { return processes_; }
    TTD_DllFiles& TD_DllFiles() noexcept { return dllFiles_; }
    TTD_UpdateSources& TD_UpdateSources() noexcept { return updateSources_; }
    TTD_AdministratorAccesses& TD_AdministratorAccesses() noexcept { return administratorAccesses_; }

    // The company descriptor of every session without a company: made on first use and kept for the
    // life of the dictionary, clearing included.
    const std::string& NoCompanyDescriptor();

    // Empties the general administrators, the domains (with everything under them), the servers,
    // the processes and the administrator accesses. The update sources and the DLL files are emptied
    // by their own loaders.
    void Clear();

    // ---- Loaders (a recordset of the data module's reader of the same subject) -----------------
    void LoadDomains(Recordset& domains);
    // The data-shaped recordset, child rsServerDominio; the domains must be loaded first.
    void LoadServers(Recordset& servers);
    void LoadUpdateSources(Recordset& sources);
    // Per domain its users, roles and companies (data-shaped, child rsCompanies), then the general
    // administrators. The roles come ordered by role id, either one row a process number
    // (NumeroAtributo) or one row a role with its numbers joined by "," (NumerosAtributo). The
    // companies' ClaveBD comes in clear or, from the start-up's own read, enciphered.
    void LoadDomainObjects(Recordset& roles, Recordset& users, Recordset& companies,
                           CompanyPasswords passwords = CompanyPasswords::Clear);
    // Each may be none.
    void LoadProcesses(Recordset* processes);
    void LoadAdministratorAccesses(Recordset* accesses);
    void LoadDllFiles(Recordset* files);

private:
    // Servers refer to domains and companies to servers: declared first, destroyed last.
    TTD_Domains domains_;
    TTD_Servers servers_{domains_};
    TTD_Users generalAdmUsers_;
    TTD_Processes processes_;
    TTD_DllFiles dllFiles_;
    TTD_UpdateSources updateSources_;
    TTD_AdministratorAccesses administratorAccesses_;
    std::string noCompanyDescriptor_;
};

} // namespace kv::system
