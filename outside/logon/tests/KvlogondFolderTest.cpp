// kvlogond's socket folder as another local account would lay a trap for it in /tmp: a link in the
// folder's place (to a folder of the daemon's own account, to a file, to another account's folder)
// or a folder another account made first. The daemon refuses to start, names the folder, and
// leaves whatever the trap leads to as it was.

#include "demo/remote/ChildProcess.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::logond {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path)
{
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 ? facts.st_mode & 07777 : 0;
}

std::string TextOf(const fs::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Trap {
    const char* name;
    fs::path target;      // what the planted link leads to; empty: the folder itself is the trap
    bool otherAccount;    // the target (or the folder) belongs to another account
    const char* refusal;
};

// kvlogond started on <folder>/logon.sock; answers its exit code and error output.
std::pair<std::optional<int>, std::string> StartOn(const fs::path& root, const fs::path& folder)
{
    const fs::path ini = root / "kvlogond.ini";
    std::ofstream(ini) << "[LogOn]\r\nPasswordKeyFile=" << KV_DEMO_SOURCES
                       << "/sysinfo/keys/dictionary-public.pem\r\n";
    demo::ChildProcess daemon({KV_LOGOND, "--config", ini.string(), "--session-socket", (root / "nadie.sock").string(),
                               "--socket", (folder / "logon.sock").string(), "--pid-file",
                               (root / "kvlogond.pid").string()},
                              root / ("kvlogond-" + folder.filename().string()), {"DISPLAY=", "WAYLAND_DISPLAY="});
    const auto code = daemon.WaitExit(10s);
    return {code, daemon.Errors()};
}

TEST(KvlogondFolder, APlantedLinkOrAnotherAccountsFolderStopsTheStartAndIsLeftAlone)
{
    kv::testing::TempFolder root;
    const bool root_ = ::geteuid() == 0;   // only root can give a folder to another account
    const fs::path ownFolder = root / "propia";
    const fs::path ownFile = root / "propio.conf";
    const fs::path otherFolder = root / "ajena";
    fs::create_directory(ownFolder);
    fs::permissions(ownFolder, fs::perms(0755));
    std::ofstream(ownFile) << "Clave=secreta\n";
    fs::permissions(ownFile, fs::perms(0644));
    fs::create_directory(otherFolder);
    fs::permissions(otherFolder, fs::perms(0755));
    if (root_) {
        ASSERT_EQ(::chown(otherFolder.c_str(), 65534, 65534), 0);
    }

    const char* link = " es un enlace o no es una carpeta";
    for (const Trap& trap : {Trap{"enlace-carpeta", ownFolder, false, link}, Trap{"enlace-archivo", ownFile, false, link},
                             Trap{"enlace-ajena", otherFolder, true, link},
                             Trap{"ajena", {}, true, " pertenece a otra cuenta"}}) {
        if (trap.otherAccount && !root_) continue;
        const fs::path folder = trap.target.empty() ? otherFolder : root / trap.name;
        if (!trap.target.empty()) fs::create_symlink(trap.target, folder);
        const fs::path reached = trap.target.empty() ? otherFolder : trap.target;
        const mode_t before = ModeOf(reached);

        const auto [code, errors] = StartOn(root.path(), folder);
        EXPECT_EQ(code, 1) << trap.name << ": " << errors;
        EXPECT_NE(errors.find("La carpeta del socket " + folder.string() + trap.refusal), std::string::npos)
            << trap.name << ": " << errors;
        EXPECT_EQ(ModeOf(reached), before) << trap.name;
        if (fs::is_directory(reached)) {
            EXPECT_FALSE(fs::exists(reached / "logon.sock")) << trap.name;
        }
    }
    EXPECT_EQ(TextOf(ownFile), "Clave=secreta\n");
}

} // namespace
} // namespace kv::logond
