#pragma once
// Private to platform/files: finds the version note in the bytes of an ELF file (32- or 64-bit,
// either byte order). Every offset and size read from the file is checked against the file's size.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace kv::files {

using VersionNumbers = std::array<std::uint16_t, 4>;

// Reads `size` bytes at `offset` into `buffer`; false when it cannot.
using ReadAt = std::function<bool(std::uint64_t offset, std::uint64_t size, void* buffer)>;

std::optional<VersionNumbers> findVersionNote(std::uint64_t fileSize, const ReadAt& read);

} // namespace kv::files
