#pragma once
// A folder only this account may enter, as daemons keep their sockets in (under /tmp too). It is
// checked through a descriptor opened without following a link, so the folder checked is the
// folder used: a link planted in its place is refused, never followed.

#include <filesystem>

namespace kv::os {

enum class FolderCheck {
    Private,        // a folder of this account that nobody else may enter
    Missing,
    NotAFolder,     // a link (to anything) or another kind of file
    OtherAccount,   // a folder another account owns
    OpenToOthers,   // a folder of this account that its group or others may enter
};

// What `folder` is. With `narrow`, a folder of this account that others may enter is narrowed to
// 0700 through the descriptor and then counts as private (OpenToOthers only when that fails).
FolderCheck CheckPrivateFolder(const std::filesystem::path& folder, bool narrow = false);

// Makes `folder` (its parents as needed, 0755 whatever the umask) with mode 0700 when it is missing,
// and checks it as CheckPrivateFolder(folder, true) does.
FolderCheck MakePrivateFolder(const std::filesystem::path& folder);

} // namespace kv::os
