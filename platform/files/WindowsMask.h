#pragma once
// Private to platform/files: file-name masks with the wildcard rules of Windows.

#include <string_view>

namespace kv::files {

// True when `name` matches `mask` (see DeleteFilesByMask). Case is ignored with the Unicode simple
// folding; bytes that are not UTF-8 stand for themselves.
bool maskMatches(std::string_view mask, std::string_view name);

} // namespace kv::files
