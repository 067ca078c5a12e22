#pragma once
// The version of a program file. Programs built here carry it in an ELF note stamped at build time
// by kv_stamp_version (cmake/FileVersion.cmake): a note named "Kovex", type 1, whose description
// is four 16-bit numbers (major, minor, patch, tweak) in the file's byte order.

#include <string>
#include <string_view>

namespace kv {

// The four numbers joined by "." ("1.0.0.0"); "" for a file without the note (other programs,
// files that are not ELF, damaged ones); "File not found" when there is no such file.
std::string GetFileVersionText(std::string_view FileName);

} // namespace kv
