#pragma once
// File-name helpers of the log: the Delphi-style ExtractFileName and ChangeFileExt on "/" paths.

#include <string>
#include <string_view>

namespace kv::logname {

// The part after the last "/" (the whole text when there is none).
std::string fileNamePart(std::string_view path);
// Replaces the extension of the file-name part (from its last "."), or appends `extension`.
std::string changeExtension(std::string_view path, std::string_view extension);

} // namespace kv::logname
