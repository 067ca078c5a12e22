// Building the module list, showing a module's menu and remembering the last positions.

#include "launcher/ui/TMainWindowModules.h"

#include "launcher/ui/HtmlHelpBinding.h"
#include "launcher/ui/MenuImages.h"
#include "launcher/ui/MenuPictures.h"
#include "launcher/ui/ModuleMenus.h"
#include "launcher/ui/ModuleOrder.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TModuleGroups.h"
#include "launcher/ui/TfrmMenuKovex.h"
#include "launcher/ui/WindowErrors.h"
#include "launcher/ui/WindowProgress.h"
#include "platform/except/ETalvo.h"
#include "runtime/core/Exceptions.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/ini/IniFile.h"
#include "uikit/ImageList.h"

#include <QAction>
#include <QFont>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QTimer>

namespace kv::launcher {

namespace {

// Shown to the user and also thrown as the exception text when the user has no module at all.
constexpr const char* NoModulesText = "No tiene acceso a ningún proceso. Verifique sus permisos asignados.";
constexpr std::int32_t MB_ICONEXCLAMATION = 48;
constexpr std::int32_t MB_ICONINFORMATION_HELP = 80;

// Fills each edge the caller left empty with a default and returns the completed set, so the rest
// of the class calls every edge without checking it first.
MainWindowModulesEdges WithDefaults(MainWindowModulesEdges edges)
{
    if (!edges.raisePlatformError)
        edges.raisePlatformError = [](std::int32_t code, const std::string& params) {
            throw ETalvo("TfrmMenuKovex", "", code, params);
        };
    if (!edges.endApplication) edges.endApplication = [] { QCoreApplication::exit(0); };
    // Checked before showHelp gets its default: a caller that brings its own showHelp needs no
    // HTML help viewer, so the requirement becomes a no-op. Swapping the two steps would make
    // showHelp always set and the viewer check always skipped.
    if (!edges.requireHelpViewer)
        edges.requireHelpViewer = edges.showHelp ? std::function<void()>([] {}) : RequireHtmlHelpViewer;
    if (!edges.showHelp)
        edges.showHelp = [](QWidget* owner, const std::string& file, std::uint32_t command, std::uintptr_t data) {
            CallHtmlHelp(owner, file, command, data);
        };
    return edges;
}

} // namespace

// The image lists exist before the groups widget that draws from them. The widget is parented to
// the "dpModulos" panel body, which owns it through Qt.
TMainWindowModules::TMainWindowModules(TfrmMenuKovex& window, IMenuPlatformAdapter& adapter,
                                       MainWindowModulesEdges edges)
    : window_(window), adapter_(adapter), edges_(WithDefaults(std::move(edges))),
      largeImages_(std::make_unique<uikit::TImageList>(32, 32)),
      smallImages_(std::make_unique<uikit::TImageList>(16, 16))
{
    // The module pictures first, the branch pictures after them (from ModuleImageCount on).
    AppendMenuPictures(*largeImages_);
    // Both lists get the same pictures in the same order, so one index names the same picture at
    // both sizes.
    AppendMenuPictures(*smallImages_);
    QWidget* body = window_.PanelBody("dpModulos");
    groups_ = new TModuleGroups(largeImages_.get(), smallImages_.get(), body);
    groups_->setObjectName("moduleGroups");
    body->layout()->addWidget(groups_);
    // Turns a stored module and process number back into a link. There is no link when the module
    // has no tree or the tree no longer holds that process.
    groups_->DescribeItem = [this](std::int32_t module, std::int32_t processNumber) -> std::optional<RecentLink> {
        TMenuTreeView* tree = TreeOf(module);
        IMenuNode* node = tree ? tree->FindByProcessNumber(processNumber) : nullptr;
        if (!node) return std::nullopt;
        return RecentLinkForNode(*tree, *node);
    };
    connect(groups_, &TModuleGroups::activeModuleChanged, this, [this](std::int32_t module) {
        Guarded([this, module] {
            // Ignored while the list is being built: setting the active group then emits this
            // signal, and BuildModuleList shows the module itself once building ends.
            if (!building_) ShowModule(module);
        });
    });
    // Running rebuilds the list whose item was clicked: the click's handling ends first.
    connect(
        groups_, &TModuleGroups::recentLinkClicked, this,
        [this](std::int32_t module, std::int32_t number) {
            // Queued so the click handler returns before RunRecentItem rebuilds the list that
            // holds the clicked item.
            Guarded([this, module, number] { RunRecentItem(module, number); });
        },
        Qt::QueuedConnection);
    connect(window_.actSelectEmpresa, &QAction::triggered, this, [this] { Guarded([this] { ShowCompanyList(); }); });
    // A module picked while "Procesos" was hidden changed only its caption: shown again, the panel
    // shows the current module's tree.
    connect(window_.Dock("dpProcesos"), &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // Nothing to do when hidden, during a build, or before any module was shown
        // (currentModule_ starts below zero).
        if (!visible || building_ || currentModule_ < 0) return;
        Guarded([this] {
            if (FindModule(currentModule_)) ShowModule(currentModule_);
        });
    });
}

// Defaulted here, where the types behind the unique_ptr members are complete.
TMainWindowModules::~TMainWindowModules() = default;

MenuTreeFactory TMainWindowModules::TreeFactory()
{
    QWidget* body = window_.PanelBody("dpProcesos");
    // Each tree the factory makes is put into the "dpProcesos" panel's layout and wired through
    // ConnectTree. A fontSize_ of zero or less means ApplyFontSize never ran, so the tree keeps
    // its own font.
    return MakeMenuTreeFactory(body, [this, body](TMenuTreeView& tree) {
        // Trees made later (another module, another company) take the size the user chose.
        if (fontSize_ > 0) {
            QFont font = tree.font();
            font.setPointSize(fontSize_);
            tree.setFont(font);
        }
        body->layout()->addWidget(&tree);
        ConnectTree(tree);
    });
}

// The window id narrowed to 32 bits, as ShowMessage takes its owner.
std::int32_t TMainWindowModules::Owner() const { return static_cast<std::int32_t>(window_.effectiveWinId()); }

std::string TMainWindowModules::CompanyId() const
{
    const auto company = adapter_.GetCompany();
    // No company gives an empty id; the id names the settings section for active groups and last
    // positions.
    return company ? company->CompanyId() : std::string();
}

void TMainWindowModules::SetProcessCaption(const QString& text)
{
    QDockWidget* dock = window_.Dock("dpProcesos");
    dock->setWindowTitle(text);
    // The caption label is optional: the dock title is always set, the label only when one with
    // that name exists.
    if (auto* caption = dock->findChild<QLabel*>("dpProcesosTituloCaption")) caption->setText(text);
}

void TMainWindowModules::BuildModuleList()
{
    // building_ stays true until the menus are filled, so ShowModule and the activeModuleChanged
    // handler do nothing while groups are set up.
    building_ = true;
    TModuleList& modules = adapter_.GetModules();
    if (modules.Count() == 0) {
        try {
            adapter_.ShowMessage(Owner(), NoModulesText, "Atención", MB_ICONEXCLAMATION);
        } catch (...) {
            // The application ends all the same.
        }
        // Reset before ending, then thrown, so the caller's start-up stops even if endApplication
        // returns.
        building_ = false;
        edges_.endApplication();
        throw Exception(NoModulesText);
    }
    const bool talvo = adapter_.IsTalvoPlatform();
    const std::string companyId = CompanyId();
    // A fresh IniFile over the window's settings file; without window settings the previous
    // settings_ is kept, possibly none.
    if (auto settings = window_.Settings()) settings_ = std::make_shared<IniFile>(settings->SettingsFile());
    groups_->setSettings(settings_, companyId);
    groups_->SetModules(SortByUserOrder(ModuleGroupEntries(modules, talvo), window_.ModuleOrder()));
    // Without a stored group the first one opens.
    const int active = settings_ ? ReadActiveGroupIndex(*settings_, companyId, 0) : 0;
    // An out-of-range stored index falls back to the first group: with 3 groups, a stored 5 or -1
    // gives 0.
    groups_->SetActiveGroupIndex(active >= 0 && active < groups_->GroupCount() ? active : 0);
    RebuildMenus();
    building_ = false;
    // Shown only with at least one group, and only then is the active module's tree shown.
    if (groups_->GroupCount() > 0) {
        groups_->show();
        ShowModule(groups_->ActiveModule());
    }
}

void TMainWindowModules::RebuildMenus()
{
    // Picking a module in the menus works by making its group the active one.
    auto pick = [this](std::int32_t module) { groups_->SetActiveGroupIndex(groups_->GroupIndexOfModule(module)); };
    FillGoMenu(*window_.GoMenu(), *groups_, smallImages_.get(), pick);
    std::optional<DashboardHelpEntry> dashboard;
    // The dashboard help entry appears only when the Marvik action is visible; its number is
    // offset from ModuleBase().
    if (window_.actMarvik->isVisible())
        dashboard = DashboardHelpEntry{window_.actMarvik->text().toStdString(), window_.ModuleBase() + 16};
    FillModulesHelpMenu(*window_.ModulesHelpMenu(), *groups_, smallImages_.get(), dashboard,
                        [this](std::int32_t module) { Guarded([this, module] { ShowHelp(module, {}, 0); }); });
    const auto user = adapter_.GetUser();
    // The company list comes from the current user; without a user it is an empty Variant.
    FillCompanyMenu(
        *window_.CompanyMenu(), user ? user->UserCompanies() : Variant(), CompanyId(), smallImages_.get(),
        [this](std::int32_t company) {
            // The change refills this menu: the picked action is done with first.
            QTimer::singleShot(0, this, [this, company] { Guarded([this, company] { ChangeCompany(company); }); });
        },
        [this] { QTimer::singleShot(0, window_.actSelectEmpresa, &QAction::trigger); });
}

// No groups are built in this mode; only settings_ is reloaded so that last positions still read
// and write.
void TMainWindowModules::ShowSingleModule(std::int32_t moduleNumber)
{
    // The module's last position is kept as in the normal mode, in the company's section.
    if (auto settings = window_.Settings()) settings_ = std::make_shared<IniFile>(settings->SettingsFile());
    ShowModule(moduleNumber);
}

TModuleObject* TMainWindowModules::FindModule(std::int32_t moduleNumber) const
{
    TModuleList& modules = adapter_.GetModules();
    // Modules are looked up by the decimal text of their number; nullptr when the list has no such
    // entry.
    const int index = modules.IndexOf(IntToStr(moduleNumber));
    return index < 0 ? nullptr : &modules.Objects(static_cast<std::size_t>(index));
}

TModuleObject& TMainWindowModules::ModuleOrRaise(std::int32_t moduleNumber)
{
    if (TModuleObject* module = FindModule(moduleNumber)) return *module;
    throw Exception(Format("No se encontró el módulo %d", {moduleNumber}));
}

TMenuTreeView* TMainWindowModules::TreeOf(std::int32_t moduleNumber) const
{
    const TModuleObject* module = FindModule(moduleNumber);
    return module ? MenuTreeViewOf(*module) : nullptr;
}

// Does nothing during a build. currentModule_ is recorded even for an unknown number, which shows
// a message and then throws from ModuleOrRaise.
void TMainWindowModules::ShowModule(std::int32_t moduleNumber, bool takeFocus)
{
    if (building_) return;
    currentModule_ = moduleNumber;
    const TModuleObject* known = FindModule(moduleNumber);
    if (!known) {
        try {
            adapter_.ShowMessage(Owner(), "Identificador de módulo (" + IntToStr(moduleNumber) + ") no válido", "",
                                 MB_ICONINFORMATION_HELP);
        } catch (...) {
            // The error below still tells the caller.
        }
    }
    TModuleObject& module = ModuleOrRaise(moduleNumber);
    SetProcessCaption(QStringLiteral("  Módulo: ") + QString::fromStdString(module.Name));
    EnsureMenu(module);
    TMenuTreeView* tree = MenuTreeViewOf(module);
    // While the "Procesos" dock is hidden only the caption changes; the dock's visibilityChanged
    // handler shows the tree later.
    if (tree && window_.Dock("dpProcesos")->isVisibleTo(&window_)) ShowTree(*tree, takeFocus);
}

void TMainWindowModules::EnsureMenu(TModuleObject& module, bool selectLastPosition)
{
    // Loads each module's menu once; the progress window lasts for the rest of this call.
    if (module.MenuLoaded) return;
    WindowProgress progress(window_, QStringLiteral("Cargando el menú de ") + QString::fromStdString(module.Name) +
                                         QStringLiteral("..."));
    adapter_.LoadModuleMenu(module.Number);
    TMenuTreeView* tree = MenuTreeViewOf(module);
    if (!tree) return;
    // Branch pictures start at ModuleImageCount, matching the order the constructor appended them.
    tree->ApplyBranchImages(*smallImages_, ModuleImageCount);
    if (selectLastPosition) SelectLastPosition(*tree);
    groups_->LoadRecentItems(groups_->GroupIndexOfModule(module.Number));
}

void TMainWindowModules::SelectLastPosition(TMenuTreeView& tree)
{
    // -1 when there are no settings or no stored position; the first node is then selected
    // instead, if the tree has any.
    const std::int32_t last = settings_ ? ReadLastPosition(*settings_, CompanyId(), tree.ModuleNumber()) : -1;
    if (IMenuNode* node = last >= 0 ? tree.FindByProcessNumber(last) : nullptr) tree.SelectNode(node, true);
    else if (tree.Count() > 0) tree.SelectNode(&tree.Node(0), false);
}

void TMainWindowModules::ShowTree(TMenuTreeView& tree, bool takeFocus)
{
    QWidget* body = window_.PanelBody("dpProcesos");
    body->setEnabled(true);
    // Only trees directly under the panel body are hidden, leaving the chosen one as the single
    // visible tree.
    for (auto* other : body->findChildren<TMenuTreeView*>(Qt::FindDirectChildrenOnly))
        if (other != &tree) other->hide();
    tree.show();
    tree.raise();
    // Focus is taken only when asked and when the tree can accept it.
    if (takeFocus && tree.focusPolicy() != Qt::NoFocus && tree.isEnabled()) tree.setFocus();
}

void TMainWindowModules::FocusCurrentTree()
{
    TMenuTreeView* tree = TreeOf(currentModule_);
    if (tree && tree->isVisible() && tree->isEnabled()) tree->setFocus();
}

void TMainWindowModules::ApplyFontSize(int pointSize)
{
    // Zero or negative sizes are ignored. The size is kept so trees made later by TreeFactory get
    // it too.
    if (pointSize <= 0) return;
    fontSize_ = pointSize;
    auto resize = [pointSize](QWidget* widget) {
        QFont font = widget->font();
        font.setPointSize(pointSize);
        widget->setFont(font);
    };
    resize(groups_);
    for (auto* tree : window_.PanelBody("dpProcesos")->findChildren<TMenuTreeView*>()) resize(tree);
}

std::vector<std::int32_t> TMainWindowModules::ModuleOrder() const
{
    std::vector<std::int32_t> order;
    for (int i = 0; i < groups_->GroupCount(); ++i) order.push_back(groups_->Group(i).number);
    // Empty in single-module mode, where the window's own stored order is returned unchanged.
    return order.empty() ? window_.ModuleOrder() : order;
}

void TMainWindowModules::SaveLastPositions()
{
    if (!settings_) return;
    const std::string companyId = CompanyId();
    TModuleList& modules = adapter_.GetModules();
    for (std::size_t i = 0; i < modules.Count(); ++i) {
        const TModuleObject& module = modules.Objects(i);
        // Only modules whose menu is loaded and whose tree has a selected node with data get a
        // position written.
        TMenuTreeView* tree = module.MenuLoaded ? MenuTreeViewOf(module) : nullptr;
        const IMenuNode* node = tree ? tree->SelectedNode() : nullptr;
        const TMenuItemData* data = node ? node->Data() : nullptr;
        if (data) WriteLastPosition(*settings_, companyId, module.Number, ProcessNumberOf(data->ProcessNumber));
    }
    // Single-module mode has no groups: the normal mode's active group stays as it was.
    if (groups_->GroupCount() > 0) WriteActiveGroupIndex(*settings_, companyId, groups_->ActiveGroupIndex());
}

void TMainWindowModules::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        // The application's exception handler logs and shows it as every other failure.
        if (HandleWindowError(&window_, std::current_exception())) return;
        Unhandled(std::current_exception());
    }
}

// ETalvo failures go to the window's result dialog and other std exceptions to a message box;
// anything else is dropped, as is a failure of the message box itself.
void TMainWindowModules::Unhandled(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ETalvo& error) {
        window_.ShowResultError(*error.Result());
    } catch (const std::exception&) {
        try {
            adapter_.ShowMessage(Owner(), ErrorBoxText(failure), window_.ApplicationTitle(), 16);
        } catch (...) {
            // Nowhere left to show it.
        }
    } catch (...) {
        // Nothing may leave a Qt handler.
    }
}

MainWindowModulesFactory MakeMainWindowModules(MainWindowModulesEdges edges)
{
    // Each call builds a new object from its own copy of the captured edges.
    return [edges](TfrmMenuKovex& window, IMenuPlatformAdapter& adapter) -> std::unique_ptr<IMainWindowModules> {
        return std::make_unique<TMainWindowModules>(window, adapter, edges);
    };
}

} // namespace kv::launcher
