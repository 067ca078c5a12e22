#pragma once
// How a session method reads the descriptor it receives. Three forms, recognised in this order:
//  - tagged: "TALVO3256" followed by a cipher text, deciphered with the tag key; the result stands
//    for the received text from then on;
//  - long: 71 bytes or more; bytes 31 to the end are a cipher text of the user and company
//    descriptors, deciphered with the long-form key; the first 30 are not read. The plain
//    descriptor is rebuilt from the session's installation number, this computer's name and them;
//  - plain: anything shorter, used as it is.
// Cipher texts are in the platform's encrypted-text form (RSA-OAEP, base64 blocks joined by ".");
// both private keys come from the deployment (ObjectSettings) and must be owner-only. A missing
// key, a cipher text that does not decipher, an over-long descriptor or a cipher text of more blocks
// than its form needs is a kv::ECipherError.

#include "platform/crypto/EncryptText.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/ObjectSettings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv::objects {

inline constexpr std::string_view DescriptorTag = "TALVO3256";
inline constexpr std::size_t LongDescriptorLength = 71;
// Deciphering costs a private-key operation per block: a descriptor longer than this is refused
// before any of them (a genuine one is a few hundred bytes).
inline constexpr std::size_t MaxReceivedDescriptorLength = 4096;
// Blocks a cipher text may have, counted before any is deciphered. The long form enciphers the two
// session descriptors (one block); a tagged text stands for a plain descriptor or a long-form one,
// whose enciphered part is one block: 684 base64 characters under a key of up to 4096 bits.
inline constexpr std::size_t MaxLongFormCipherBlocks = CipherBlocksFor(2 * SessionPartWidth);
inline constexpr std::size_t LongestOneBlockCipherText = 684;
inline constexpr std::size_t MaxTaggedCipherBlocks =
    CipherBlocksFor(InstallationPartWidth + ServerPartWidth + LongestOneBlockCipherText);

struct ReceivedDescriptor {
    std::string descriptor;          // plain (70 bytes when well formed), or as received when foreign
    bool tagged = false;             // arrived with the tag
    bool own = false;                // this server's: the others are forwarded to the server they name
    bool longForm = false;           // arrived in the long form (the caller is the platform's own)
    std::string userDescriptor;      // of an own descriptor; short or empty for a short one
    std::string companyDescriptor;
};

class DescriptorReader {
public:
    // Takes this computer's name once, from the settings or the system.
    explicit DescriptorReader(ObjectSettings settings);

    // `hlNumber` is the session object's current installation number, used to rebuild a long form.
    ReceivedDescriptor read(std::string_view received, std::string_view hlNumber) const;

    // The deciphered text of a tagged descriptor; nothing for an untagged one.
    std::optional<std::string> untagged(std::string_view received) const;
    // The rebuilt plain descriptor of a long one; nothing for a shorter one.
    std::optional<std::string> rebuiltLongForm(std::string_view descriptor, std::string_view hlNumber) const;

    const std::string& computerName() const { return computerName_; }

private:
    ObjectSettings settings_;
    std::string computerName_;
};

} // namespace kv::objects
