#pragma once
// The random descriptors that name sessions. A descriptor is the session's only credential: it is
// drawn from the process's cryptographic random source, and logs show it only masked.

#include <string>
#include <string_view>

namespace kv::system {

inline constexpr std::size_t DescriptorLength = 20;
inline constexpr int DescriptorFirstCode = 40;   // "(" ... "}": 86 characters
inline constexpr int DescriptorLastCode = 125;

// 20 characters, each drawn independently and uniformly from the codes 40 to 125.
std::string NewDescriptor();

// The form a log shows: the first two characters, then one "*" for each further character.
std::string MaskDescriptor(std::string_view descriptor);

} // namespace kv::system
