#pragma once
// The session-manager record of a server-side component: it turns the client descriptor of the
// session the component works for into that session's access information, asked once of the
// session server's session object, and keeps it for the owner's life: user, company, terminal,
// the company's connection strings and the session's limits. The database connection asks it
// for its connection string when it uses the session's default connection.
//
// A descriptor kept once is never replaced. An installation identifier ("XXXXXX/XXX") is kept as
// HlNumber without asking anything. When no session object can be had nothing is filled, and the
// connection strings stay empty (the database connection then refuses to connect with 1136).
//
// The owner hands the record to its database connection (TDBConnectionBR::setBatchApplier) after
// giving it the descriptor (Resolve or GetConnectionString); the record must outlive the connection.

#include "platform/ado/ConnectionStringSource.h"
#include "platform/crypto/EncryptText.h"
#include "platform/session/SessionObjectSource.h"
#include "runtime/variant/Variant.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

// The tag that marks a descriptor enciphered with the tag key.
inline constexpr std::string_view TaggedDescriptorTag = "TALVO3256";
// Deciphering costs a private-key operation per block: longer texts are refused before any.
inline constexpr std::size_t MaxTaggedDescriptorLength = 4096;
// And so is a text of more blocks than the longest genuine one needs: a 70-byte descriptor or a long-form
// one (30 bytes and one block of up to 684 base64 characters, a key of up to 4096 bits).
inline constexpr std::size_t MaxTaggedDescriptorCipherBlocks = CipherBlocksFor(30 + 684);

class TManagerSession : public ado::ConnectionStringSource {
public:
    // `source` makes the session object for each fetch (DefaultSessionObjectSource() when empty);
    // `tagKeyFile` is the private key of tagged descriptors (empty: the one SessionSettings names,
    // read when a tagged descriptor comes).
    explicit TManagerSession(SessionObjectSource source = {}, std::filesystem::path tagKeyFile = {});

    // The VResult of the last access-information call.
    Variant Result;
    // The descriptor in plain form (deciphered when it came tagged).
    std::string ClientDescriptor;
    bool DescriptorDecoded = false;
    // Held only while a call runs.
    std::shared_ptr<IDispatchObj> SessionObject;

    // Filled by GetAccessInformation, under its argument names (the permissions are dropped).
    std::string HlNumber;
    std::string UserName;
    std::string CompanyName;
    std::string TerminalName;
    bool CDTalvo = false;
    std::string StrConnection;
    std::string StrConnectionShape;
    std::int32_t CompanyId = 0;
    std::int32_t UserID = 0;
    std::int32_t CantRegBuscar = 0;
    std::int32_t CantRegMultidim = 0;
    std::int32_t TamReportes = 0;
    bool IsAdmin = false;
    bool IsDomainAdmin = false;
    std::int32_t DomainId = 0;
    std::string CountryCode;

    // Text := the shaped connection string when `Shaped`, else the plain one, after Resolve;
    // VResult comes back empty. Failures raise (EInfoVResult for an error result).
    void GetConnectionString(std::string_view Descriptor, bool Shaped, Variant& VResult, std::string& Text);
    // GetConnectionString with the kept descriptor: what the database connection asks.
    void GetCurrentConnectionString(bool Shaped, std::string& Text, Variant& VResult) override;

    // Always true; see the class comment.
    bool Resolve(std::string_view Descriptor);
    // Deciphers a tagged descriptor into ClientDescriptor; answers DescriptorDecoded. A missing or
    // group-readable key, a text that does not decipher or one longer than
    // MaxTaggedDescriptorLength raise kv::ECipherError and leave the record as it was.
    bool DecodeDescriptor(std::string_view Descriptor);
    // Exactly 10 bytes with "/" as the 7th.
    static bool IsInstallationIdentifier(std::string_view Text);
    // Makes the session object when none is held; a failure to make it is logged and answers false.
    bool EnsureSessionObject();
    // Asks the session object for the access information and releases it; nothing without one.
    // EInfoVResult for an error result; a failure of the call itself raises as the caller's
    // exception (EOleException, EOleSysError).
    void FetchAccessInformation();

private:
    std::filesystem::path tagKeyFile() const;

    SessionObjectSource source_;
    std::filesystem::path tagKeyFile_;
};

} // namespace kv
