// A menu item dragged out of its tree: the drag carries a desktop entry made for the item in the
// temporary folder, so a desktop (or a file manager) that takes the drop keeps a shortcut that
// starts the item as the window would.

#include "launcher/ui/TMainWindowModules.h"

#include "launcher/core/ModuleObject.h"
#include "launcher/ui/DesktopShortcutName.h"
#include "launcher/ui/TMenuTreeView.h"
#include "platform/app/ShellLink.h"
#include "runtime/text/Text.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>

namespace kv::launcher {

namespace {

std::vector<std::string> PathFromRoot(const IMenuNode& node)
{
    std::vector<std::string> levels;
    for (const IMenuNode* at = &node; at; at = at->Parent()) levels.push_back(at->Text());
    std::reverse(levels.begin(), levels.end());
    return levels;
}

std::string FolderWithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

std::filesystem::path MakeDesktopShortcut(IMenuPlatformAdapter& adapter, const IMenuNode& node,
                                          const std::string& moduleName, const std::filesystem::path& folder)
{
    const TMenuItemData* record = node.Data();
    if (!record || record->IsFolder()) throw Exception("El ítem del menú no ejecuta ningún programa");
    const auto company = adapter.GetCompany();
    const auto user = adapter.GetUser();
    std::filesystem::path file = DesktopShortcutName(folder, PathFromRoot(node), moduleName,
                                                     company ? company->CompanyName() : std::string(),
                                                     user ? user->UserName() : std::string());
    // A desktop starts only entries named ".desktop".
    file.replace_extension(".desktop");
    // The entry starts the program where the window's own start finds it and runs it: a file named
    // without a folder lies in the log-on server's program folder, not in the system folder.
    const std::string programFolder = FolderWithSlash(adapter.GetProgramFolder());
    const std::string programFile = text::trim(record->ProgramFile);
    const bool hasFolder = programFile.find_first_of("/\\") != std::string::npos;
    ShellLink link;
    link.target = hasFolder ? programFile : programFolder + programFile;
    link.arguments =
        adapter.BuildCommandLine(record->Parameters, 0, false, ProcessNumberOf(record->ProcessNumber));
    link.workingFolder = programFolder;
    link.iconIndex = record->IconIndex;
    WriteShellLink(file, link);
    return file;
}

bool TMainWindowModules::eventFilter(QObject* watched, QEvent* event)
{
    auto* tree = qobject_cast<TMenuTreeView*>(watched->parent());
    if (!tree || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove))
        return QObject::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        dragStart_ = mouse->button() == Qt::LeftButton && tree->HitsItemLabel(at) ? at : QPoint(-1, -1);
        return false;
    }
    if (!(mouse->buttons() & Qt::LeftButton) || dragStart_.x() < 0 ||
        (at - dragStart_).manhattanLength() < QApplication::startDragDistance())
        return false;
    dragStart_ = QPoint(-1, -1);
    Guarded([this, tree] { StartDesktopDrag(*tree); });
    return true;
}

void TMainWindowModules::StartDesktopDrag(TMenuTreeView& tree)
{
    const IMenuNode* node = tree.SelectedNode();
    const TModuleObject* module = FindModule(tree.ModuleNumber());
    if (!node || !node->Data() || node->Data()->IsFolder() || !module) return;
    const std::filesystem::path file =
        MakeDesktopShortcut(adapter_, *node, module->Name, std::filesystem::temp_directory_path());
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    data->setText(QString::fromStdString(CutToCharacters(node->Text(), TMenuItemData::DescriptionLength)));
    auto* drag = new QDrag(&tree);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

} // namespace kv::launcher
