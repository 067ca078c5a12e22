// The menu search of the window's tool bar box: every module's tree searched (menus not loaded yet
// are loaded once, on the first search that needs them) and a picked result shown in its tree.

#include "launcher/ui/TMainWindowModules.h"

#include "launcher/core/ModuleObject.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TModuleGroups.h"

namespace kv::launcher {

std::vector<MenuSearchResult> TMainWindowModules::SearchMenus(const std::vector<std::string>& foldedWords)
{
    std::vector<MenuSearchResult> results;
    Guarded([&] {
        std::vector<std::int32_t> bar;
        for (int i = 0; i < groups_->GroupCount(); ++i) bar.push_back(groups_->Group(i).number);
        for (const std::int32_t module : SearchOrder(currentModule_, bar)) SearchModule(module, foldedWords, results);
        // Loading a menu may have shown another tree; the focus stays in the box.
        if (FindModule(currentModule_)) ShowModule(currentModule_, false);
    });
    return results;
}

void TMainWindowModules::SearchModule(std::int32_t moduleNumber, const std::vector<std::string>& foldedWords,
                                      std::vector<MenuSearchResult>& results)
{
    if (TModuleObject* module = FindModule(moduleNumber)) EnsureMenu(*module, false);
    // Loading runs pending events: the module is looked up again.
    const TModuleObject* module = FindModule(moduleNumber);
    TMenuTreeView* tree = module ? MenuTreeViewOf(*module) : nullptr;
    if (!tree) return;
    SearchMenuTree(*tree, moduleNumber, module->Name, foldedWords,
                   [tree](std::size_t index) { return tree->FoldedText(index); }, results);
}

void TMainWindowModules::OpenSearchResult(const MenuSearchResult& result)
{
    Guarded([&] {
        const int group = groups_->GroupIndexOfModule(result.moduleNumber);
        if (group >= 0) groups_->SetActiveGroupIndex(group);   // shows the module when it changes
        if (currentModule_ != result.moduleNumber) ShowModule(result.moduleNumber);
        TMenuTreeView* tree = TreeOf(result.moduleNumber);
        if (!tree) return;
        IMenuNode* node = nullptr;
        const bool program = result.record && !result.record->ProcessNumber.empty();
        if (program) node = tree->FindByProcessNumber(ProcessNumberOf(result.record->ProcessNumber));
        else if (result.record) node = tree->FindByPath(result.record->Description);
        else if (result.node < tree->Count()) node = &tree->Node(result.node);   // a node with no record
        tree->SelectNode(node, program);
        if (tree->isVisible() && tree->isEnabled()) tree->setFocus();
    });
}

void TMainWindowModules::ShowCurrentModule()
{
    Guarded([this] {
        if (currentModule_ >= 0) ShowModule(currentModule_);
    });
}

} // namespace kv::launcher
