#pragma once
// Deployment key files. A key file must be readable by its owner only: a file that its group or
// anyone else may read or write is refused, so a key never sits where other accounts can take it.

#include "runtime/core/Exceptions.h"

#include <array>
#include <cstdint>
#include <filesystem>

namespace kv::sysinfo {

KV_EXCEPTION_CLASS(EKeyFileError, Exception);

// Throws EKeyFileError when the file is missing or open to the group or to others.
void CheckOwnerOnlyKeyFile(const std::filesystem::path& file, const char* what);

// The channel key: 64 hexadecimal digits (32 bytes), blanks and line ends around them ignored.
using ChannelKey = std::array<std::uint8_t, 32>;
ChannelKey ReadChannelKey(const std::filesystem::path& file);

} // namespace kv::sysinfo
