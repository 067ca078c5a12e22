#pragma once
// The client descriptor names a session: 10 bytes of installation number, 20 of the name of the
// computer whose server made the session, then the session's user and company descriptors (20
// each), 70 in all. Each part is padded with blanks and cut to its width; a cut never splits a
// UTF-8 character (the part is padded instead), so the parts stay at fixed byte offsets.
// A whole descriptor is a credential: log it only masked.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::objects {

inline constexpr std::size_t InstallationPartWidth = 10;
inline constexpr std::size_t ServerPartWidth = 20;
inline constexpr std::size_t SessionPartWidth = 20;
inline constexpr std::size_t PlainDescriptorLength = 70;

// The value padded with blanks, or cut, to exactly `width` bytes.
std::string DescriptorPart(std::string_view value, std::size_t width);

std::string MakeClientDescriptor(std::string_view hlNumber, std::string_view computerName,
                                 std::string_view userDescriptor, std::string_view companyDescriptor);

// The four parts as they stand; a short descriptor gives short or empty parts.
struct DescriptorParts {
    std::string installation;
    std::string server;
    std::string userDescriptor;
    std::string companyDescriptor;
};
DescriptorParts SplitClientDescriptor(std::string_view descriptor);

// True when the server part, trimmed of blanks, is this computer's name; only a to z change case.
// An empty computer name owns nothing.
bool IsOwnDescriptor(std::string_view descriptor, std::string_view computerName);

} // namespace kv::objects
