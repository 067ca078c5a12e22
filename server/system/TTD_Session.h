#pragma once
// One signed-on session of an installation: the dictionary user and company it is linked to, the
// terminal it comes from, the programs it has running, its random descriptors and the rights and
// limits it received at sign-on. The ids of the user, domain and company it was linked to are kept
// when the links are cleared, so that a dictionary refresh can link the session again.

#include "server/system/TTD_ActiveProcesses.h"
#include "server/system/UtilityClasses.h"

#include "runtime/delphi/Delphi.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv::system {

class TTD_Company;
class TTD_Sessions;
class TTD_System;
class TTD_Terminal;
class TTD_User;

class TTD_Session : public TPersistentObject {
public:
    // Made by TTD_Sessions::Add.
    TTD_Session(TTD_Sessions* owner, TTD_System* system, std::uint64_t sequence);
    // Leaves its terminal (deleting the terminal when no session is left there).
    ~TTD_Session() override;
    TTD_Session(const TTD_Session&) = delete;
    TTD_Session& operator=(const TTD_Session&) = delete;

    TTD_System* TD_System() const noexcept { return system_; }

    TTD_User* TD_User() const noexcept { return user_; }
    // A user also sets the kept user and domain ids; none leaves them.
    void SetTD_User(TTD_User* user);
    TTD_Company* TD_Company() const noexcept { return company_; }
    // A company also sets the kept company id; none leaves it.
    void SetTD_Company(TTD_Company* company);
    TTD_Terminal* TD_Terminal() const noexcept { return terminal_; }
    // Lists the session in the terminal (and takes it off the terminal it had before).
    void SetTD_Terminal(TTD_Terminal* terminal);
    TTD_ActiveProcesses& TD_ActiveProcesses();

    // 20 random characters, made on the first read and fixed from then on.
    const std::string& UserDescriptor();
    bool HasUserDescriptor() const noexcept { return !userDescriptor_.empty(); }
    const std::string& CompanyDescriptor() const noexcept { return companyDescriptor_; }
    void SetCompanyDescriptor(std::string descriptor) { companyDescriptor_ = std::move(descriptor); }
    // 60 characters: the first 20 of the server name, the user descriptor and the company descriptor
    // (the dictionary's no-company descriptor when no company is linked), each padded with blanks to
    // 20. A part that is blank still gives the text, with an "#EXCEP" line showing it masked.
    std::string ClientDescriptor();

    std::int32_t KeptUserId() const noexcept { return keptUserId_; }
    std::int32_t KeptDomainId() const noexcept { return keptDomainId_; }
    std::int32_t KeptCompanyId() const noexcept { return keptCompanyId_; }
    // Insertion order among the sessions of the system.
    std::uint64_t Sequence() const noexcept { return sequence_; }

    // LastLoginDate := now; State := "LOGIN".
    void MarkLogin();

    bool TotalAccess = false;
    Variant TalvoAccess;    // byte array, 8000 bytes when made from roles
    Variant CustomAccess;   // byte array, 125 bytes when made from roles
    bool BuscarMaximo = false;
    std::int32_t CantRegistroBuscar = 0;
    std::int32_t CantRegistroMultidimensional = 0;
    std::int32_t TamanioReporte = 0;
    std::string State;
    TDateTime StartLoginDate = 0;
    TDateTime LastLoginDate = 0;

private:
    TTD_Sessions* owner_;
    TTD_System* system_;
    std::uint64_t sequence_;
    TTD_User* user_ = nullptr;
    TTD_Company* company_ = nullptr;
    TTD_Terminal* terminal_ = nullptr;
    std::unique_ptr<TTD_ActiveProcesses> activeProcesses_;
    std::string userDescriptor_;
    std::string companyDescriptor_;
    std::int32_t keptUserId_ = 0;
    std::int32_t keptDomainId_ = 0;
    std::int32_t keptCompanyId_ = 0;
};

} // namespace kv::system
