#pragma once
// The two interfaces of the data object, as the session object calls them on this computer. Session
// data crosses as the session-properties text (`ASession`, read and written back in place); the two
// permission values travel apart as variants (byte arrays). The security methods take the session
// as its record too: the session object of this process hands it over that way, without writing and
// reading the text at every call. Both forms give the same answers.
//
// Every method but GetSystemInfoXML ends with `Value`, the call's result: Empty for success, an
// error result made by the exception driver for a failure inside the method's handled part. A
// failure before that part (the cache cannot be built, the text cannot be read) raises to the
// caller instead, and `Value` stays as it was.

#include "runtime/variant/Variant.h"
#include "server/objects/Vostrel_TLB.h"
#include "server/objects/recSessionProperties.h"

#include <cstdint>
#include <string>

namespace kv::objects {

class ITalvoData {
public:
    virtual ~ITalvoData() = default;

    // `RS`: a recordset for spServers and spUpdateSources, the version text for spSystemVersion.
    virtual void GetPropertyValue(const std::string& hlNumber, enData data, Variant& RS, Variant& Value) = 0;
    virtual void AddSession(std::string& ASession, const Variant& aCustomAccess, const Variant& aTalvoAccess,
                            Variant& Value) = 0;
    virtual void RemoveSession(const std::string& hlNumber, const std::string& userDescriptor,
                               const std::string& companyDescriptor, Variant& Value) = 0;
    // An empty `hlNumber` refreshes every installation of the object.
    virtual void Refresh(reInformation kind, const std::string& hlNumber, Variant& Value) = 0;
    // `businessObjectKind`: the business object's kind as the dictionary names it ("L", "E", "K", "R",
    // "P", "RF" or "RP").
    virtual void GetLCNServerInformation(const std::string& hlNumber, const std::string& businessObjectKind,
                                         const std::string& componentName, std::string& aDllName,
                                         std::string& aProgId, std::string& aClassGuid, Variant& Value) = 0;
};

// Whom a sign-on names, found as InitLogin finds them and nothing else read: the installation as
// the cache names it, the user's id (0: the name is no user of it) and whether the transport
// proves the user (a network user) instead of a password.
struct SignOnUser {
    std::string installation;
    std::int32_t userId = 0;
    bool networkUser = false;
};

class ITalvoDataSecurity {
public:
    virtual ~ITalvoDataSecurity() = default;

    virtual void ValidateClientDescriptor(recSessionProperties& ASession, Variant& aCustomAccess,
                                          Variant& aTalvoAccess, Variant& Value) = 0;
    virtual void InitLogin(recSessionProperties& ASession, Variant& Value) = 0;
    virtual void AssignRol(recSessionProperties& ASession, Variant& aCustomAccess, Variant& aTalvoAccess,
                           Variant& Value) = 0;
    virtual void GetInformationForCompany(recSessionProperties& ASession, std::int32_t companyId,
                                          std::string& aCompanyName, std::string& aStrConn, std::string& aStrConnShp,
                                          Variant& Value) = 0;
    virtual void GetLogUsersByDomain(recSessionProperties& ASession, std::int32_t domainId, Variant& Data,
                                     Variant& Value) = 0;
    virtual void RegisterApp(recSessionProperties& ASession, std::int32_t process, Variant& Value) = 0;
    virtual void UnRegisterApp(recSessionProperties& ASession, std::int32_t process, Variant& Value) = 0;
    virtual void IsAppRegistered(recSessionProperties& ASession, std::int32_t process, bool& aResult,
                                 Variant& Value) = 0;
    virtual void IsValidServer(const std::string& hlNumber, const std::string& server, Variant& Value) = 0;
    // The user of a sign-on before its password is looked at, for the back-off of guessing: the
    // dictionary cache only, and never raises. A data object without a dictionary of its own (a
    // stand-in) knows no user: every name counts as unknown.
    virtual SignOnUser FindSignOnUser(const recSessionProperties&) { return {}; }
    // Not provided by the server: always raises.
    virtual void GetSystemInfoXML(std::string& xml) = 0;

    // The same with the session as its text: the text read into a record, the record form called,
    // and the text written back from the record only when the call succeeded.
    void ValidateClientDescriptor(std::string& ASession, Variant& aCustomAccess, Variant& aTalvoAccess, Variant& Value);
    void InitLogin(std::string& ASession, Variant& Value);
    void AssignRol(std::string& ASession, Variant& aCustomAccess, Variant& aTalvoAccess, Variant& Value);
    void GetInformationForCompany(std::string& ASession, std::int32_t companyId, std::string& aCompanyName,
                                  std::string& aStrConn, std::string& aStrConnShp, Variant& Value);
    void GetLogUsersByDomain(std::string& ASession, std::int32_t domainId, Variant& Data, Variant& Value);
    void RegisterApp(std::string& ASession, std::int32_t process, Variant& Value);
    void UnRegisterApp(std::string& ASession, std::int32_t process, Variant& Value);
    void IsAppRegistered(std::string& ASession, std::int32_t process, bool& aResult, Variant& Value);
};

} // namespace kv::objects
