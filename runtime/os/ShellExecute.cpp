/*
 * Answers a shell "open" on Linux. The working folder and the file are resolved ignoring case, and
 * a bare name not found is searched for along PATH. An executable regular file is spawned with its
 * split parameters, and any other file is handed to the opener named by KOVEX_OPENER. Each failure
 * becomes a Windows shell code. A spawned child is reaped by reapWhenDone, which also tells its
 * early end when the extras ask for that. A bad_alloc becomes out of memory and any other
 * std::exception becomes out of resources.
 */
#include "runtime/os/ShellExecute.h"

#include "runtime/os/ChildReaper.h"
#include "runtime/os/CleanSpawn.h"
#include "runtime/os/FileCase.h"
#include "runtime/os/Os.h"
#include "runtime/text/Text.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

namespace kv::os {

namespace {

namespace fs = std::filesystem;

// The shell's answers.
constexpr std::intptr_t Started = 42;
// Out of resources, 0, is the answer for spawn errors not mapped below and for exceptions other
// than bad_alloc.
constexpr std::intptr_t OutOfResources = 0;
constexpr std::intptr_t FileNotFound = 2;
constexpr std::intptr_t PathNotFound = 3;
constexpr std::intptr_t AccessDenied = 5;
constexpr std::intptr_t OutOfMemory = 8;
constexpr std::intptr_t BadFormat = 11;
constexpr std::intptr_t NoAssociation = 31;

std::intptr_t codeOfSpawnError(int error)
{
    // For example, EACCES on a file the caller may not run gives 5, and ENOEXEC on a file with no
    // known format gives 11.
    switch (error) {
    case ENOENT: return FileNotFound;
    case ENOTDIR: return PathNotFound;
    case EACCES:
    case EPERM: return AccessDenied;
    case ENOEXEC:
    case ELIBBAD: return BadFormat;
    case ENOMEM:
    case E2BIG: return OutOfMemory;
    default: return OutOfResources;
    }
}

EndWithinWatch endNotice(const fs::path& program, const StartExtras& extras)
{
    // Without a listener no notice is built, so the child is only reaped.
    if (!extras.onEarlyEnd)
        return {};
    // The lambda captures the file name only, not the arguments, together with its own copy of the
    // listener, so it does not depend on the extras outliving the call.
    return [name = program.filename().string(), tell = extras.onEarlyEnd](int status) {
        EarlyEnd end;
        end.program = name;
        // A child ended by a signal reports that signal with exit code 0; a child that exited
        // reports its status with signal 0. Either way, EarlyEnd::Failed can tell the outcome.
        if (WIFSIGNALED(status))
            end.signal = WTERMSIG(status);
        else
            end.exitCode = WEXITSTATUS(status);
        tell(end);
    };
}

// Spawns `program` with `args` (argv[0] is the program) in `folder` (the caller's when empty), as
// every start does (CleanSpawn.h); the child is reaped when it ends, and its end told within the
// extras' watch.
std::intptr_t spawn(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
                    const StartExtras& extras)
{
    SpawnOptions options;
    options.folder = folder;
    options.environment = extras.environment;
    // The clock is read before the spawn, so the watch window counts from the start itself.
    const auto started = std::chrono::steady_clock::now();
    const SpawnOutcome outcome = spawnClean(program, args, options);
    if (outcome.error != 0)
        return codeOfSpawnError(outcome.error);
    // This is reached only after a successful spawn, so only a real pid is handed to the reaper.
    reapWhenDone(outcome.pid, started, extras.watch, endNotice(program, extras));
    return Started;
}

bool hasFolderPart(std::string_view file)
{
    return file.find_first_of("/\\") != std::string_view::npos;
}

// A bare program name not found in the working folder is looked for along PATH, as the shell does.
std::optional<fs::path> searchPath(std::string_view name)
{
    const auto path = environmentVariable("PATH");
    if (!path)
        return std::nullopt;
    std::size_t start = 0;
    // The "<=" lets a trailing ":" produce a last, empty entry. Empty entries are skipped rather
    // than meaning the current folder, so "/bin::/usr/bin" tries /bin and then /usr/bin.
    while (start <= path->size()) {
        std::size_t end = path->find(':', start);
        if (end == std::string::npos)
            end = path->size();
        const std::string folder = path->substr(start, end - start);
        if (!folder.empty()) {
            // Each PATH folder is matched ignoring case, just as the working folder is.
            const ResolvedPath found = resolvePathCase(name, folder);
            if (found.state == PathState::Found)
                return found.path;
        }
        start = end + 1;
    }
    return std::nullopt;
}

enum class FileKind { Program, Document, Denied };

FileKind kindOf(const fs::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return errno == EACCES ? FileKind::Denied : FileKind::Document;
    // Any execute bit on a regular file makes it a program; a folder, or a file with no execute
    // bit, is a document.
    return S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0 ? FileKind::Program : FileKind::Document;
}

// A document goes to the opener named by KOVEX_OPENER (for example xdg-open), with the document
// as its one argument; without one there is no program for it.
std::intptr_t openDocument(const fs::path& document, const fs::path& folder, const StartExtras& extras)
{
    const auto opener = environmentVariable("KOVEX_OPENER");
    if (!opener || opener->empty())
        return NoAssociation;
    std::optional<fs::path> program = fs::path(*opener);
    // An opener written without a slash or backslash is looked for along PATH; one with a folder
    // part is used as written.
    if (!hasFolderPart(*opener))
        program = searchPath(*opener);
    // Only the environment is passed on, so the opener's end is neither watched nor told.
    StartExtras unwatched;
    unwatched.environment = extras.environment;
    // Any failure to find or spawn the opener answers "no association" instead of the spawn's own
    // code.
    if (!program || spawn(*program, {program->string(), document.string()}, folder, unwatched) != Started)
        return NoAssociation;
    return Started;
}

} // namespace

std::vector<std::string> SplitParameters(std::string_view commandLine)
{
    std::vector<std::string> items;
    // Any byte up to and including space counts as a blank, control characters included.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t p = 0;
    const std::size_t n = commandLine.size();
    for (;;) {
        // Blanks and empty quoted pairs before an argument are skipped, as ParamStr does.
        for (;;) {
            while (p < n && blank(commandLine[p]))
                ++p;
            // A pair of quotes with nothing between them is skipped before an argument, so a line
            // made only of blanks and such pairs gives no arguments.
            if (p + 1 < n && commandLine[p] == '"' && commandLine[p + 1] == '"')
                p += 2;
            else
                break;
        }
        if (p >= n)
            return items;
        std::string item;
        while (p < n && !blank(commandLine[p])) {
            // Quotes inside an argument are dropped and join what surrounds them, so a"b c"d gives
            // the single argument "ab cd". A quote never closed runs to the end of the line.
            if (commandLine[p] == '"') {
                ++p;
                while (p < n && commandLine[p] != '"')
                    item += commandLine[p++];
                if (p < n)
                    ++p;
            } else {
                item += commandLine[p++];
            }
        }
        items.push_back(std::move(item));
    }
}

std::intptr_t ShellExecute(std::intptr_t ownerWindow, std::string_view verb, std::string_view file,
                           std::string_view parameters, std::string_view folder, int showMode)
{
    return ShellExecute(ownerWindow, verb, file, parameters, folder, showMode, StartExtras{});
}

std::intptr_t ShellExecute(std::intptr_t, std::string_view verb, std::string_view file,
                           std::string_view parameters, std::string_view folder, int, const StartExtras& extras)
{
    try {
        // An empty verb counts as "open"; any other verb, compared ignoring ASCII case, has no
        // program.
        if (!verb.empty() && !text::asciiEqualsIgnoreCase(verb, "open"))
            return NoAssociation;
        std::error_code ec;
        fs::path workingFolder;
        if (!folder.empty()) {
            // A relative working folder is resolved against the current folder. It must exist and
            // be a folder, or the answer is "path not found".
            const ResolvedPath found = resolvePathCase(folder, fs::current_path(ec));
            if (found.state != PathState::Found || !fs::is_directory(found.path, ec))
                return PathNotFound;
            workingFolder = found.path;
        }
        if (file.empty())
            return FileNotFound;
        const fs::path base = workingFolder.empty() ? fs::current_path(ec) : workingFolder;
        ResolvedPath target = resolvePathCase(file, base);
        // Only a bare name not found relative to the base is searched for on PATH; a name with a
        // folder part never is.
        if (target.state != PathState::Found && !hasFolderPart(file))
            if (auto onPath = searchPath(file))
                target = {*onPath, PathState::Found};
        if (target.state == PathState::FolderMissing)
            return PathNotFound;
        if (target.state == PathState::FileMissing)
            return FileNotFound;
        switch (kindOf(target.path)) {
        case FileKind::Denied: return AccessDenied;
        case FileKind::Document: return openDocument(target.path, workingFolder, extras);
        case FileKind::Program: break;
        }
        // argv[0] is the resolved path, and the parameters follow it as split by SplitParameters.
        std::vector<std::string> args{target.path.string()};
        for (auto& item : SplitParameters(parameters))
            args.push_back(std::move(item));
        return spawn(target.path, args, workingFolder, extras);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    } catch (const std::exception&) {
        return OutOfResources;
    }
}

} // namespace kv::os
