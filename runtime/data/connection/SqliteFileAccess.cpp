#include "runtime/data/connection/SqliteFileAccess.h"

#include "runtime/data/connection/DriverSetup.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kv {

std::optional<std::string> SqliteFileOpenToOthers(std::string_view connectionString)
{
    const std::string file = connection_detail::makeDriverSetup(DatabaseType::SQLITE, connectionString, 0).databaseName;
    if (file == ":memory:" || file.starts_with("file:"))
        return std::nullopt;
    // stat, not lstat: what counts is the file a link leads to, which is what the driver opens.
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    // A file another account owns (not this process's, not root) is that account's to open or change.
    const bool ownOrRoot = info.st_uid == ::geteuid() || info.st_uid == 0;
    if ((info.st_mode & 077) == 0 && ownOrRoot)
        return std::nullopt;
    return file;
}

} // namespace kv
