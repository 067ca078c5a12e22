/*
 * Builds and reads the fixed-width client descriptor. DescriptorPart pads or cuts each value to
 * its width, and MakeClientDescriptor joins four such parts at byte offsets 0, 10, 30 and 50.
 * SplitClientDescriptor reads the same offsets back through slice, which accepts short input.
 * IsOwnDescriptor compares only the trimmed server part with the computer's name.
 */
#include "server/objects/ClientDescriptor.h"

#include "runtime/text/Text.h"

#include <algorithm>

namespace kv::objects {

namespace {

constexpr std::size_t ServerPartStart = InstallationPartWidth;
constexpr std::size_t UserPartStart = ServerPartStart + ServerPartWidth;
constexpr std::size_t CompanyPartStart = UserPartStart + SessionPartWidth;

bool continuationByte(char c)
{
    // True for UTF-8 continuation bytes, whose bits are 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string_view slice(std::string_view s, std::size_t start, std::size_t width)
{
    // A start past the end gives an empty view, and substr clips the width at the end. Example:
    // "abc" sliced at 0 with width 10 gives "abc".
    return start < s.size() ? s.substr(start, width) : std::string_view();
}

} // namespace

std::string DescriptorPart(std::string_view value, std::size_t width)
{
    std::size_t kept = std::min(value.size(), width);
    // Backs off only when the value is cut. Example: "José" is 5 bytes; at width 4, byte 4 is a
    // continuation byte, so kept falls to 3 and the part is "Jos" plus one blank.
    if (kept < value.size())
        while (kept > 0 && continuationByte(value[kept])) --kept;
    std::string part(value.substr(0, kept));
    part.resize(width, ' ');
    return part;
}

std::string MakeClientDescriptor(std::string_view hlNumber, std::string_view computerName,
                                 std::string_view userDescriptor, std::string_view companyDescriptor)
{
    return DescriptorPart(hlNumber, InstallationPartWidth) + DescriptorPart(computerName, ServerPartWidth) +
           DescriptorPart(userDescriptor, SessionPartWidth) + DescriptorPart(companyDescriptor, SessionPartWidth);
}

DescriptorParts SplitClientDescriptor(std::string_view descriptor)
{
    return {std::string(slice(descriptor, 0, InstallationPartWidth)),
            std::string(slice(descriptor, ServerPartStart, ServerPartWidth)),
            std::string(slice(descriptor, UserPartStart, SessionPartWidth)),
            std::string(slice(descriptor, CompanyPartStart, SessionPartWidth))};
}

bool IsOwnDescriptor(std::string_view descriptor, std::string_view computerName)
{
    // Without a name of its own (the system would not tell it) a server owns no descriptor, not
    // every descriptor with a blank server part.
    if (computerName.empty()) return false;
    const std::string server = text::trim(slice(descriptor, ServerPartStart, ServerPartWidth));
    return text::asciiUpper(server) == text::asciiUpper(computerName);
}

} // namespace kv::objects
