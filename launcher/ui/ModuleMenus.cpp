/*
 * Fills the go, module-help and company menus from the module groups and the company rows. Each
 * fill clears the menu first, so calling it again rebuilds the menu rather than adding to it.
 * addNumbered gives every entry its number as data and reports that number through the pick
 * callback.
 */
#include "launcher/ui/ModuleMenus.h"

#include "launcher/ui/CompanyRows.h"
#include "launcher/ui/MenuImages.h"
#include "launcher/ui/TModuleGroups.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"
#include "runtime/variant/Variant.h"
#include "uikit/ImageList.h"

#include <QMenu>
#include <QPainter>

#include <vector>

namespace kv::launcher {

namespace {

QIcon pictureAt(const uikit::TImageList* images, int index)
{
    return images ? images->Icon(index) : QIcon();
}

QAction* addNumbered(QMenu& menu, const std::string& caption, const QIcon& icon, std::int32_t number,
                     const PickNumber& pick)
{
    QAction* action = menu.addAction(icon, QString::fromStdString(caption));
    action->setData(number);
    // pick and number are copied into the lambda, so the callback works after the caller's copies
    // are gone. An empty pick makes the action do nothing. Because the menu is the context object,
    // the connection ends when the menu is destroyed.
    QObject::connect(action, &QAction::triggered, &menu, [pick, number] {
        if (pick) pick(number);
    });
    return action;
}

} // namespace

void FillGoMenu(QMenu& menu, const TModuleGroups& groups, const uikit::TImageList* images, PickNumber pick)
{
    menu.clear();
    for (int i = 0; i < groups.GroupCount(); ++i) {
        const ModuleGroupEntry& group = groups.Group(i);
        addNumbered(menu, group.caption, pictureAt(images, group.imageIndex), group.number, pick);
    }
}

void FillModulesHelpMenu(QMenu& menu, const TModuleGroups& groups, const uikit::TImageList* images,
                         const std::optional<DashboardHelpEntry>& dashboard, PickNumber pick)
{
    menu.clear();
    const QIcon icon = pictureAt(images, ModulesHelpImage);
    for (int i = 0; i < groups.GroupCount(); ++i)
        addNumbered(menu, groups.Group(i).caption, icon, groups.Group(i).number, pick);
    if (dashboard) addNumbered(menu, dashboard->caption, icon, dashboard->moduleNumber, pick);
}

void FillCompanyMenu(QMenu& menu, const Variant& companies, const std::string& currentCompanyId,
                     const uikit::TImageList* images, PickNumber pick, std::function<void()> showCompanyList)
{
    menu.clear();
    const QIcon icon = pictureAt(images, CompanyImage);
    const std::vector<CompanyRow> rows = CompanyRows(companies);
    // i <= LastCompanyRow keeps at most eleven rows, indices 0 to 10. Any further companies can be
    // reached only through the list action.
    for (std::size_t i = 0; i < rows.size() && i <= static_cast<std::size_t>(LastCompanyRow); ++i) {
        const std::string number = text::trim(VarToStr(rows[i].number));
        QAction* action = addNumbered(menu, rows[i].name, icon, StrToIntDef(number, 0), pick);
        // Both sides are trimmed and compared as text, so " 12" matches "12 " but "012" does not
        // match "12". A number that does not parse is still listed, and picking it sends 0.
        action->setEnabled(number != text::trim(currentCompanyId));
    }
    menu.addSeparator();
    QAction* list = menu.addAction(QStringLiteral("Lista de &Empresas..."));
    QObject::connect(list, &QAction::triggered, &menu, [showCompanyList] {
        if (showCompanyList) showCompanyList();
    });
}

} // namespace kv::launcher
