#pragma once
// Where the main window's modules, menus and recent items plug in: the navigation bar of the
// "Módulos" dock, one menu tree per module in the "Procesos" dock, the "&Ir" menu. The window makes
// one through the factory it is given, once its docks exist, and calls it at the steps of its life
// that concern the modules. Without one those steps are skipped and the two docks stay empty.

#include "launcher/core/MenuPlatformAdapter.h"
#include "launcher/ui/MenuSearch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kv::launcher {

class TfrmMenuKovex;

class IMainWindowModules {
public:
    virtual ~IMainWindowModules() = default;

    // The maker of the module tree views, handed to the adapter while the window is made.
    virtual MenuTreeFactory TreeFactory() = 0;
    // Showing: single-module mode shows only that module's menu; otherwise the module list is built
    // in the window's module order.
    virtual void ShowSingleModule(std::int32_t moduleNumber) = 0;
    virtual void BuildModuleList() = 0;
    // The module whose menu is shown; -1 before the first.
    virtual std::int32_t CurrentModule() const = 0;
    virtual void FocusCurrentTree() = 0;
    // The point size of the navigation bar's texts and of every menu tree.
    virtual void ApplyFontSize(int pointSize) = 0;
    // The module numbers of the navigation bar's groups in their order now (saved with the layout).
    virtual std::vector<std::int32_t> ModuleOrder() const = 0;
    // At destruction, before the layout is saved.
    virtual void SaveLastPositions() = 0;

    // The menu search of the tool bar's box: the nodes of every module whose folded text holds
    // every folded word, the current module first, then the bar's order (MenuSearch.h).
    virtual std::vector<MenuSearchResult> SearchMenus(const std::vector<std::string>& foldedWords) = 0;
    // A result picked: its module shown and its node selected, the focus in its tree.
    virtual void OpenSearchResult(const MenuSearchResult& result) = 0;
    // Escape in the search box: the current module shown again.
    virtual void ShowCurrentModule() = 0;

    // The window's "Ejecutar": the current module's selected item run. Its "Ay&uda" (F1): that item's
    // help, while the module's tree has the focus.
    virtual void RunCurrentItem() {}
    virtual void ShowCurrentItemHelp() {}
};

using MainWindowModulesFactory =
    std::function<std::unique_ptr<IMainWindowModules>(TfrmMenuKovex& window, IMenuPlatformAdapter& adapter)>;

} // namespace kv::launcher
