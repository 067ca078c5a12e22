/*
 * Turns a received descriptor into a ReceivedDescriptor. read first deciphers a tagged text
 * through untagged, then judges ownership from the server part. Only for an own descriptor does it
 * try rebuiltLongForm and split out the session descriptors. Both deciphering paths check the
 * length before any private-key work and cap the number of cipher blocks. The computer name is
 * fixed when the reader is built.
 */
#include "server/objects/DescriptorReader.h"

#include "platform/crypto/EncryptText.h"
#include "server/objects/ClientDescriptor.h"

namespace kv::objects {

namespace {

// Byte 30, just after the installation and server parts; the long form's first 30 bytes are
// skipped, not read.
constexpr std::size_t LongFormCipherStart = InstallationPartWidth + ServerPartWidth;

void checkLength(std::string_view received)
{
    // Checked before any decryption, so an over-long text costs no private-key operation.
    if (received.size() > MaxReceivedDescriptorLength)
        throw ECipherError("El descriptor de cliente tiene " + std::to_string(received.size()) +
                           " caracteres; el máximo es " + std::to_string(MaxReceivedDescriptorLength));
}

} // namespace

DescriptorReader::DescriptorReader(ObjectSettings settings)
    : settings_(std::move(settings)), computerName_(ComputerName(settings_))
{
}

std::optional<std::string> DescriptorReader::untagged(std::string_view received) const
{
    if (!received.starts_with(DescriptorTag)) return std::nullopt;
    checkLength(received);
    return DecryptTextWithOwnerOnlyKey(received.substr(DescriptorTag.size()), settings_.descriptorTagKeyFile,
                                       MaxTaggedCipherBlocks);
}

std::optional<std::string> DescriptorReader::rebuiltLongForm(std::string_view descriptor, std::string_view hlNumber) const
{
    // Exactly 70 bytes, a well-formed plain descriptor, gives nothing here.
    if (descriptor.size() < LongDescriptorLength) return std::nullopt;
    checkLength(descriptor);
    const std::string sessionParts =
        DecryptTextWithOwnerOnlyKey(descriptor.substr(LongFormCipherStart), settings_.descriptorLongKeyFile,
                                    MaxLongFormCipherBlocks);
    return DescriptorPart(hlNumber, InstallationPartWidth) + DescriptorPart(computerName_, ServerPartWidth) +
           sessionParts;
}

ReceivedDescriptor DescriptorReader::read(std::string_view received, std::string_view hlNumber) const
{
    ReceivedDescriptor result;
    std::optional<std::string> deciphered = untagged(received);
    result.tagged = deciphered.has_value();
    result.descriptor = deciphered ? std::move(*deciphered) : std::string(received);
    // Judged on the deciphered text; for a long form, the server part is its bytes 10 to 29, read
    // before the rebuild. A foreign descriptor returns as it came, with empty session descriptors.
    result.own = IsOwnDescriptor(result.descriptor, computerName_);
    if (!result.own) return result;

    // The rebuild replaces the descriptor, so its server part becomes this computer's name and the
    // session descriptors come from the deciphered part.
    if (std::optional<std::string> rebuilt = rebuiltLongForm(result.descriptor, hlNumber)) {
        result.longForm = true;
        result.descriptor = std::move(*rebuilt);
    }
    const DescriptorParts parts = SplitClientDescriptor(result.descriptor);
    result.userDescriptor = parts.userDescriptor;
    result.companyDescriptor = parts.companyDescriptor;
    return result;
}

} // namespace kv::objects
