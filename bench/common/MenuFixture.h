#pragma once
// The platform's side of a module menu, for the benches of the launcher's menus: the menu of a
// module as the dictionary's rows (folders of subfolders of program items), a log-on server that
// signs anyone on to one company of given modules, the menu adapter signed on there, and an
// installation of its own whose system folder the system-information service reports.

#include "launcher/core/MenuAdapterTalvo.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "runtime/data/Recordset.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv::bench {

// folders x (1 + subfolders x (1 + items)) rows, three levels deep.
struct MenuShape {
    int folders;
    int subfolders;
    int items;
    int Rows() const { return folders * (1 + subfolders * (1 + items)); }
};
inline constexpr MenuShape TwoThousandRows{20, 9, 10};

// The menu's rows in tree order: NumeroAcceso from 1, the dictionary's fields and texts.
RecordsetRef MakeMenuRecordset(const MenuShape& shape);

struct BenchModule {
    std::int32_t number;
    std::string name;
    RecordsetRef menu;
};

inline constexpr const char* BenchInstallationId = "BENCH00001";

// Signs anyone on to the company "1" of these modules, user "ana", country "AR"; every other
// answer is empty.
std::shared_ptr<logon::ILogOn> MakeMenuServer(std::vector<BenchModule> modules);

// A menu adapter signed on at `server` (raises when the sign-on is refused), its trees as the
// caller's factory makes them.
std::unique_ptr<launcher::TMenuAdapterTalvo> SignedOnMenuAdapter(std::shared_ptr<logon::ILogOn> server);

// A temporary KOVEX_ROOT for this process (the log, the settings and the working folder stay in
// it) that is also the installation's system folder, with an "IdMenu.lst" that hides nothing.
// Removed when it goes.
class MenuInstallation {
public:
    MenuInstallation();
    ~MenuInstallation();
    MenuInstallation(const MenuInstallation&) = delete;
    MenuInstallation& operator=(const MenuInstallation&) = delete;

    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
    std::unique_ptr<sysinfo::SysInfoSource> source_;
    std::unique_ptr<sysinfo::ScopedSysInfoSource> scope_;
};

} // namespace kv::bench
