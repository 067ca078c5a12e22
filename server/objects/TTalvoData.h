#pragma once
// The data object: the server's dictionary cache and live sessions. One TTD_System per installation
// that has a server record on this computer, built by the object's first call and kept while the
// object lives in its pool; the session object asks it, on this computer, to add, find, validate
// and drop sessions.
//
// Each pooled object owns its cache: sessions added through one object are found only through it.
// The host hands the object to one caller at a time, so nothing here is locked.
//
// Late-bound callers reach ITalvoData's members only (the default interface): ITalvoDataSecurity
// numbers its members like ITalvoData, and the class is never created over the socket, so its
// in-process callers use the C++ interfaces.

#include "runtime/com/DispatchTable.h"
#include "server/objects/ITalvoData.h"
#include "server/objects/TTalvo_CustomMtsAutoObjectTalvo.h"
#include "server/objects/recSessionProperties.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::dictionary {
class TTalvo_DictionaryMtsR;
}

namespace kv::system {
class TTD_Session;
class TTD_System;
class TTD_User;
} // namespace kv::system

namespace kv::objects {

class TTalvoData : public TTalvo_CustomMtsAutoObjectTalvo,
                   public DispatchObject,
                   public ITalvoData,
                   public ITalvoDataSecurity {
public:
    static constexpr const char* ObjectName = "TalvoData";

    TTalvoData();
    ~TTalvoData() override;

    // ---- Life in the host ----------------------------------------------------------------------
    void Initialize() override;
    void Activate() override;     // names the object
    void Deactivate() override;   // frees the data module; the cache stays
    bool CanBePooled() const override { return true; }

    // ---- ITalvoData ----------------------------------------------------------------------------
    void GetPropertyValue(const std::string& hlNumber, enData data, Variant& RS, Variant& Value) override;
    void AddSession(std::string& ASession, const Variant& aCustomAccess, const Variant& aTalvoAccess,
                    Variant& Value) override;
    void RemoveSession(const std::string& hlNumber, const std::string& userDescriptor,
                       const std::string& companyDescriptor, Variant& Value) override;
    void Refresh(reInformation kind, const std::string& hlNumber, Variant& Value) override;
    void GetLCNServerInformation(const std::string& hlNumber, const std::string& businessObjectKind,
                                 const std::string& componentName, std::string& aDllName, std::string& aProgId,
                                 std::string& aClassGuid, Variant& Value) override;

    // ---- ITalvoDataSecurity --------------------------------------------------------------------
    // The session-text forms are the interface's; the record forms are this object's.
    using ITalvoDataSecurity::ValidateClientDescriptor;
    using ITalvoDataSecurity::InitLogin;
    using ITalvoDataSecurity::AssignRol;
    using ITalvoDataSecurity::GetInformationForCompany;
    using ITalvoDataSecurity::GetLogUsersByDomain;
    using ITalvoDataSecurity::RegisterApp;
    using ITalvoDataSecurity::UnRegisterApp;
    using ITalvoDataSecurity::IsAppRegistered;
    void IsValidServer(const std::string& hlNumber, const std::string& server, Variant& Value) override;
    SignOnUser FindSignOnUser(const recSessionProperties& ASession) override;
    void ValidateClientDescriptor(recSessionProperties& ASession, Variant& aCustomAccess, Variant& aTalvoAccess,
                                  Variant& Value) override;
    void InitLogin(recSessionProperties& ASession, Variant& Value) override;
    void AssignRol(recSessionProperties& ASession, Variant& aCustomAccess, Variant& aTalvoAccess,
                   Variant& Value) override;
    void GetInformationForCompany(recSessionProperties& ASession, std::int32_t companyId, std::string& aCompanyName,
                                  std::string& aStrConn, std::string& aStrConnShp, Variant& Value) override;
    void GetLogUsersByDomain(recSessionProperties& ASession, std::int32_t domainId, Variant& Data,
                             Variant& Value) override;
    void RegisterApp(recSessionProperties& ASession, std::int32_t process, Variant& Value) override;
    void UnRegisterApp(recSessionProperties& ASession, std::int32_t process, Variant& Value) override;
    void IsAppRegistered(recSessionProperties& ASession, std::int32_t process, bool& aResult, Variant& Value) override;
    void GetSystemInfoXML(std::string& xml) override;

    // ---- The cache -----------------------------------------------------------------------------
    // Builds the cache on the first call; a gateway failure raises and the next call tries again.
    void InitializeTalvoData();
    // The installation by identifier, ignoring case; raises "El número de llave ..." when the cache
    // has none. Loads the processes again when they could not be read before.
    system::TTD_System& GetSystem(const std::string& hlNumber);
    // The first installation, in cache order, holding a session with both descriptors.
    system::TTD_System& FindSystemOfSession(const std::string& userDescriptor, const std::string& companyDescriptor);
    // The identifiers in the cache, in its order (sorted ignoring case).
    std::vector<std::string> CachedInstallations() const;

protected:
    const DispatchTable& dispatchTable() const noexcept override;
    // Asks the shared-property manager its one question at start; a step of its own so that a
    // manager that cannot be asked can be played.
    virtual void ProbeSharedProperties();

private:
    struct CacheEntry {
        std::string hlNumber;
        std::string folded;
        std::unique_ptr<system::TTD_System> system;
    };
    // What a failing method hands the exception driver.
    struct CallTexts {
        std::string hlNumber;
        std::string user, company, terminal;
        static CallTexts Of(const CallTexts& texts) { return texts; }
        static CallTexts Of(const recSessionProperties& r);
    };

    void DoStartup();
    // Adds the system unless its identifier is there already (the first entry wins).
    void AddToCache(std::unique_ptr<system::TTD_System> system);

    // The handled part of a method: Value := success, `work`, then SetComplete; any exception
    // becomes the error result of `method` in Value and aborts. `texts` (CallTexts, or the session
    // record the work changes) is read when the failure is reported.
    template <class Texts, class Work>
    void Handled(const char* method, const Texts& texts, Variant& Value, Work&& work);
    Variant ErrorResult(const char* method, const CallTexts& texts, std::exception_ptr error);
    void LogStart(std::string_view text);
    void LogDown(std::string_view text);
    void LogAudit(std::string_view text);

    // The object's data module, made anew for the installation.
    dictionary::TTalvo_DictionaryMtsR& NewDataModule(const std::string& hlNumber);
    // Reads again the cipher blocks the installation's dictionary stores, which no password may
    // carry; with the dictionary, whenever it is loaded. A failure is logged: the password check
    // then reads them itself.
    void KeepStoredCipherBlocks(const std::string& hlNumber);

    // Sessions.
    void RefreshDomains(const std::string& hlNumber);
    void RefreshSessionRoles(system::TTD_System& system);
    std::string GetRolesOfUser(const std::string& hlNumber, std::int32_t userId, std::int32_t companyId);

    // Security.
    static void FillUserInformation(recSessionProperties& r, const system::TTD_User& user);
    void FillDomainInformation(recSessionProperties& r, system::TTD_System& system);
    void GetUserInformationSp(recSessionProperties& r, system::TTD_System& system);
    void GetCompanyInfoSpByName(recSessionProperties& r, system::TTD_System& system);
    void ValidateCompanyUserSp(recSessionProperties& r, system::TTD_System& system);
    system::TTD_Session& RequireSessionByIds(system::TTD_System& system, const recSessionProperties& r,
                                             const char* method);
    // True when the caller's own session may see other sessions' client descriptors.
    static bool MaySeeDescriptors(system::TTD_System& system, const recSessionProperties& r);

    bool InitializedTalvoData = false;
    std::vector<CacheEntry> cache_;   // sorted by folded identifier
    std::unique_ptr<dictionary::TTalvo_DictionaryMtsR> dataModule_;
};

} // namespace kv::objects
