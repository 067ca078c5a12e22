#pragma once
// The main window's menus that follow the module groups and the user's companies: "&Ir" (go to a
// module), the help menu's "Módulos" and "&Cambiar Empresa". Each fill clears the menu first; the
// callbacks get the module or company number of the action picked.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QMenu;

namespace kv {
class Variant;
}
namespace kv::uikit {
class TImageList;
}

namespace kv::launcher {

class TModuleGroups;

using PickNumber = std::function<void(std::int32_t number)>;

inline constexpr int ModulesHelpImage = 3;
inline constexpr int CompanyImage = 11;
// The company menu lists the rows up to this index (eleven at most).
inline constexpr int LastCompanyRow = 10;

// One action per group: its caption, the module's picture, data the module number.
void FillGoMenu(QMenu& menu, const TModuleGroups& groups, const uikit::TImageList* images, PickNumber pick);

struct DashboardHelpEntry {
    std::string caption;          // the dashboard action's caption
    std::int32_t moduleNumber;    // the module base + 16
};

// One action per group with picture 3, and the dashboard's entry when it is visible.
void FillModulesHelpMenu(QMenu& menu, const TModuleGroups& groups, const uikit::TImageList* images,
                         const std::optional<DashboardHelpEntry>& dashboard, PickNumber pick);

// The user's companies (rows of name and number, as UserCompanies gives them) up to the row index
// 10, picture 11, the current company disabled; then a separator and "Lista de &Empresas...".
void FillCompanyMenu(QMenu& menu, const Variant& companies, const std::string& currentCompanyId,
                     const uikit::TImageList* images, PickNumber pick, std::function<void()> showCompanyList);

} // namespace kv::launcher
