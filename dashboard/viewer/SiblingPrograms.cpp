#include "dashboard/viewer/SiblingPrograms.h"

#include "runtime/os/CleanSpawn.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

namespace kv::dashboard {

std::filesystem::path programPath(std::string_view file, const std::filesystem::path& programFolder)
{
    std::string text(file);
    std::replace(text.begin(), text.end(), '\\', '/');
    const std::filesystem::path path(text);
    return path.is_absolute() ? path : programFolder / path;
}

bool startSibling(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& folder)
{
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    os::SpawnOptions options;
    options.folder = folder;
    options.inputFromNull = true;
    const os::SpawnOutcome outcome = os::spawnClean(program, argv, options);
    if (outcome.error != 0) return false;
    // Collected when it ends, so no child is left a zombie while the launcher runs.
    try {
        std::thread([pid = outcome.pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    } catch (const std::system_error&) {
        // no thread: the child is collected when the launcher ends
    }
    return true;
}

} // namespace kv::dashboard
