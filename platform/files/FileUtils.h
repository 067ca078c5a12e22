#pragma once
// Small file and folder services of the launcher and the post-update tasks. Folders end with "/".

#include <string>
#include <string_view>

namespace kv {

// The temporary folder (TMPDIR or /tmp; under KOVEX_ROOT when set), ending with "/".
std::string GetTempDir();

// The value "Personal" of the current user's key
// "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders", as it stands; the user's
// documents folder of the system when the key or the value is missing.
std::string GetPersonalFolder();

// The version text of a program file: see GetFileVersionText.
std::string GetFileVersionString(std::string_view FileName);

// Deletes the entries of one folder whose names match the mask's last part, with the wildcard
// rules of Windows: case ignored, "*" any run of characters, "?" exactly one, "*.*" every name,
// a final ".*" also matches names without an extension and a final "." only matches them.
// Entries are removed as files and never followed: a symbolic link is removed itself, a folder
// (including "." and "..", which "*" and "*.*" match) is left and makes the result false.
// True when every matching entry was deleted, and when nothing matches (a missing folder too).
// False, and nothing deleted, for a mask whose folder part holds a ".." component or a NUL, and
// when the folder exists but cannot be read.
bool DeleteFilesByMask(std::string_view Mask);

} // namespace kv
