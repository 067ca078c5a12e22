/*
 * Maps a path written for a case-insensitive system onto the disk one level at a time. Each level
 * that exists as written is kept as written; otherwise a case-insensitive match is looked for in
 * the folder reached so far. findPathIgnoringCase reduces the result to a path, and only when
 * every level was found.
 */
#include "runtime/os/FileCase.h"
#include "runtime/os/Os.h"

#include "runtime/text/Text.h"

#include <optional>
#include <string>

namespace kv::os {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> entryIgnoringCase(const fs::path& folder, const std::string& name)
{
    std::optional<std::string> best;
    std::error_code ec;
    // A listing error ends the scan and keeps whatever matched before it.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (text::equalsIgnoreCase(entry, name) && (!best || entry < *best))
            best = std::move(entry);
    }
    return best;
}

} // namespace

ResolvedPath resolvePathCase(std::string_view path, const std::filesystem::path& base)
{
    std::string written(path);
    for (char& c : written)
        if (c == '\\')
            c = '/';
    fs::path wanted(written);
    if (wanted.empty())
        return {base, PathState::FileMissing};
    // An absolute path starts at "/", and its own root level is skipped in the loop; a relative
    // one starts at base.
    fs::path current = wanted.is_absolute() ? fs::path("/") : base;
    const auto last = std::prev(wanted.end());
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        const std::string level = it->string();
        if (level.empty() || level == "/" || level == ".")
            continue;
        std::error_code ec;
        fs::path next = current / level;
        // symlink_status does not follow links, so a dangling link still counts as existing and is
        // kept as written.
        const fs::file_status status = fs::symlink_status(next, ec);
        if (ec == std::errc::permission_denied) {
            // A folder that may not be searched: the rest is taken as written, and the start
            // reports the denial.
            for (; it != wanted.end(); ++it)
                current /= *it;
            return {current, PathState::Found};
        }
        // ".." is never matched by case: it is appended as written and left for the system to
        // resolve.
        if (!fs::exists(status) && level != "..") {
            if (auto found = entryIgnoringCase(current, level))
                next = current / *found;
            else
                return {next, it == last ? PathState::FileMissing : PathState::FolderMissing};
        }
        current = std::move(next);
    }
    return {current, PathState::Found};
}

std::optional<std::filesystem::path> findPathIgnoringCase(std::string_view path, const std::filesystem::path& base)
{
    ResolvedPath resolved = resolvePathCase(path, base);
    if (resolved.state != PathState::Found)
        return std::nullopt;
    return std::move(resolved.path);
}

} // namespace kv::os
