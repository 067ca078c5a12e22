#pragma once
// The main window's modules: the navigation bar of the "Módulos" dock (a group per module of the
// company, each with its recent items), one menu tree per module in the "Procesos" dock, the "&Ir",
// help "Módulos" and "&Cambiar Empresa" menus, running items, the company change, an item's help
// (F1) and an item dragged out as a desktop shortcut. The window makes one through
// MakeMainWindowModules and calls it through IMainWindowModules.

#include "launcher/ui/MainWindowModules.h"
#include "launcher/ui/RecentItems.h"

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;

namespace kv {
class IniFile;
}
namespace kv::uikit {
class TImageList;
}

namespace kv::launcher {

class TModuleGroups;
class TMenuTreeView;
class IMenuNode;
class TModuleObject;
struct TMenuItemData;

// The edges the modules reach outside the window; the defaults are the product's, tests replace them.
struct MainWindowModulesEdges {
    // Raises the platform's catalogue error of that code (ETalvo).
    std::function<void(std::int32_t code, const std::string& params)> raisePlatformError;
    // Ends the application (the event loop stops).
    std::function<void()> endApplication;
    // Shows a compiled help file (CallHtmlHelp).
    std::function<void(QWidget* owner, const std::string& file, std::uint32_t command, std::uintptr_t data)> showHelp;
    // Raises, telling why, when no help can be shown at all (RequireHtmlHelpViewer); without it a
    // showHelp given in its place is taken as ready.
    std::function<void()> requireHelpViewer;
};

class TMainWindowModules final : public QObject, public IMainWindowModules {
    Q_OBJECT
public:
    TMainWindowModules(TfrmMenuKovex& window, IMenuPlatformAdapter& adapter, MainWindowModulesEdges edges = {});
    ~TMainWindowModules() override;

    // IMainWindowModules
    MenuTreeFactory TreeFactory() override;
    void ShowSingleModule(std::int32_t moduleNumber) override;
    void BuildModuleList() override;
    std::int32_t CurrentModule() const override { return currentModule_; }
    void FocusCurrentTree() override;
    void ApplyFontSize(int pointSize) override;
    std::vector<std::int32_t> ModuleOrder() const override;
    void SaveLastPositions() override;
    std::vector<MenuSearchResult> SearchMenus(const std::vector<std::string>& foldedWords) override;
    void OpenSearchResult(const MenuSearchResult& result) override;
    void ShowCurrentModule() override;
    void RunCurrentItem() override;
    void ShowCurrentItemHelp() override;

    // Shows the module's menu in "Procesos" (its tree takes the focus when asked). An unknown module
    // shows "Identificador de módulo (n) no válido" and raises "No se encontró el módulo n".
    void ShowModule(std::int32_t moduleNumber, bool takeFocus = true);
    // Starts the item's program and adds it to the active group's recent items.
    void RunMenuItem(const TMenuItemData& record, RecentMode mode);
    // Runs the selected item of the tree (search mode for this one call when asked); a failure is
    // shown as "No es posible ejecutar ...".
    void RunSelectedItem(TMenuTreeView& tree, bool searching = false);
    // A recent item of a module clicked.
    void RunRecentItem(std::int32_t moduleNumber, std::int32_t processNumber);
    // Changes to the company; on failure back to the one before. Raises when neither works.
    void ChangeCompany(std::int32_t companyId);
    // The list of the user's companies, the current one marked; the one picked is changed to.
    void ShowCompanyList();
    // F1 on the tree: the selected item's help.
    void ShowItemHelp(TMenuTreeView& tree);
    // The help file (the module's when none is given) at the context, or its table of contents.
    void ShowHelp(std::int32_t moduleNumber, std::string file, std::int32_t helpContext);

    TModuleGroups& Groups() const { return *groups_; }
    // The tree of a module whose menu exists; null otherwise.
    TMenuTreeView* TreeOf(std::int32_t moduleNumber) const;
    const uikit::TImageList& SmallImages() const { return *smallImages_; }

private:
    TModuleObject* FindModule(std::int32_t moduleNumber) const;
    TModuleObject& ModuleOrRaise(std::int32_t moduleNumber);
    // Loads the module's menu once; the search loads without selecting the last position.
    void EnsureMenu(TModuleObject& module, bool selectLastPosition = true);
    void SelectLastPosition(TMenuTreeView& tree);
    void ShowTree(TMenuTreeView& tree, bool takeFocus = true);
    void SearchModule(std::int32_t moduleNumber, const std::vector<std::string>& foldedWords,
                      std::vector<MenuSearchResult>& results);
    void RebuildMenus();
    void ConnectTree(TMenuTreeView& tree);
    void StartDesktopDrag(TMenuTreeView& tree);
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::int32_t Owner() const;
    std::string CompanyId() const;
    void SetProcessCaption(const QString& text);
    // Runs an action of a Qt handler: its error is shown, never let through.
    void Guarded(const std::function<void()>& action);
    void Unhandled(std::exception_ptr failure);

    TfrmMenuKovex& window_;
    IMenuPlatformAdapter& adapter_;
    MainWindowModulesEdges edges_;
    std::unique_ptr<uikit::TImageList> largeImages_, smallImages_;
    TModuleGroups* groups_ = nullptr;
    int fontSize_ = 0;   // the text size last applied; 0: the window's font
    std::shared_ptr<IniFile> settings_;
    std::int32_t currentModule_ = -1;
    bool building_ = false;
    bool searchMode_ = false;
    QPoint dragStart_{-1, -1};   // where a left press hit an item; none: -1
};

MainWindowModulesFactory MakeMainWindowModules(MainWindowModulesEdges edges = {});

// The desktop shortcut of a menu item, written as a desktop entry in `folder`: named after the
// item's path, module, company and user; starting the system folder's program with the session's
// command line for the item. Answers the file. Raises what writing the file raises.
std::filesystem::path MakeDesktopShortcut(IMenuPlatformAdapter& adapter, const IMenuNode& node,
                                          const std::string& moduleName, const std::filesystem::path& folder);

} // namespace kv::launcher
