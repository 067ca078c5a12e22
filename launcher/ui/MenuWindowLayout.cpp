// The main window's arrangement: the user's saved one, the built-in one, and the panel lock.

#include "launcher/ui/TfrmMenuKovex.h"

#include <QAction>
#include <QDockWidget>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace kv::launcher {

namespace {

// Bumped when the docks change, so that an older saved arrangement falls back to the built-in one.
constexpr int DockLayoutVersion = 1;

MenuWindowState StateOf(Qt::WindowStates states)
{
    if (states & Qt::WindowMaximized) return MenuWindowState::Maximized;
    if (states & Qt::WindowMinimized) return MenuWindowState::Minimized;
    return MenuWindowState::Normal;
}

} // namespace

std::optional<MenuSettings> TfrmMenuKovex::Settings()
{
    try {
        return MenuSettings(adapter_->GetWorkingDir(), FileUserName(adapter_->GetUser()->UserName()));
    } catch (const std::exception& error) {
        settingsError_ = error.what();
        return std::nullopt;
    }
}

MenuWindowSettings TfrmMenuKovex::CurrentValues() const
{
    MenuWindowSettings values;
    const QRect normal = isVisible() ? normalGeometry() : geometry();
    values.left = normal.x();
    values.top = normal.y();
    values.width = normal.width();
    values.height = normal.height();
    values.state = StateOf(windowState());
    values.lockedPanels = actLockPanels->isChecked();
    values.showTitlePanel = actVerPanelTitulo->isChecked();
    values.fontSize = fontSize_;
    values.moduleOrder = modules_ ? modules_->ModuleOrder() : moduleOrder_;
    return values;
}

void TfrmMenuKovex::ApplyValues(const MenuWindowSettings& values)
{
    if (values.state == MenuWindowState::Maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(values.state == MenuWindowState::Minimized ? Qt::WindowMinimized : Qt::WindowNoState);
        setGeometry(values.left, values.top, values.width, values.height);
    }
    actLockPanels->setChecked(values.lockedPanels);
    actVerPanelTitulo->setChecked(values.showTitlePanel);
    fontSize_ = values.fontSize;
    if (modules_) modules_->ApplyFontSize(fontSize_);
}

void TfrmMenuKovex::LoadWindowLayout()
{
    const auto settings = Settings();
    if (!settings) {
        // No file may be touched for this user: the window keeps the built-in arrangement.
        qWarning("%s", settingsError_.c_str());
        LoadBuiltInLayout();
        ApplyPanelLock();
        return;
    }
    const bool talvo = adapter_->IsTalvoPlatform();
    try {
        if (!settings->FirstRunDone()) {
            settings->ResetForFirstRun();
            setWindowState(windowState() | Qt::WindowMaximized);
        }
        if (!settings->BarsResetDone()) settings->ResetBarLayout();
        ApplyValues(settings->Read(CurrentValues(), ScreenWidth(), talvo));
    } catch (const std::exception& error) {
        settingsError_ = error.what();
    }
    // Docks laid out in a smaller window hand all the growth to the bottom panel when the window is
    // maximised later: a maximised window takes its screen's size first.
    // (Resizing clears the state: it is set again.)
    if (const QScreen* screen = this->screen(); screen && (windowState() & Qt::WindowMaximized)) {
        resize(screen->availableGeometry().size());
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    const bool builtIn = !HasSwitch("NoRestore") && !RestoreSavedLayout(*settings);
    if (builtIn) LoadBuiltInLayout();
    ApplyPanelLock();
    dpTitulo_->setVisible(actVerPanelTitulo->isChecked());
    // The title panel's height came out of the panels' own: their sizes are set again.
    if (builtIn && actVerPanelTitulo->isChecked()) SizeBuiltInPanels();
}

// False when the docks' arrangement could not be restored (the caller loads the built-in one).
bool TfrmMenuKovex::RestoreSavedLayout(const MenuSettings& settings)
{
    // The bars first: the docks' state places them too, and a window not shown yet applies it only
    // when it is shown; a bar moved in between would be moved under the pending state.
    RestoreBarLayout(settings);
    const auto state = MenuSettings::ReadLayout(settings.DockLayoutFile());
    return state && restoreState(*state, DockLayoutVersion);
}

void TfrmMenuKovex::RestoreBarLayout(const MenuSettings& settings)
{
    for (const auto& bar : MenuSettings::ReadBarLayout(settings.BarLayoutFile())) {
        auto* toolBar = findChild<QToolBar*>(QString::fromStdString(bar.name), Qt::FindDirectChildrenOnly);
        const auto area = Qt::ToolBarArea(bar.area);
        if (!toolBar || (area != Qt::TopToolBarArea && area != Qt::BottomToolBarArea && area != Qt::LeftToolBarArea &&
                         area != Qt::RightToolBarArea))
            continue;
        if (toolBarArea(toolBar) != area) addToolBar(area, toolBar);
        toolBar->setVisible(bar.visible);
    }
}

void TfrmMenuKovex::SaveWindowLayout()
{
    const auto settings = Settings();
    if (!settings) throw EMenuSettings(settingsError_);
    settings->Write(CurrentValues(), adapter_->IsTalvoPlatform());
    MenuSettings::WriteLayout(settings->DockLayoutFile(), saveState(DockLayoutVersion));
    std::vector<MenuSettings::BarPlacement> bars;
    for (auto* bar : {barMenu_, barSistema_})
        bars.push_back({bar->objectName().toStdString(), int(toolBarArea(bar)), !bar->isHidden()});
    MenuSettings::WriteBarLayout(settings->BarLayoutFile(), bars);
}

void TfrmMenuKovex::LoadBuiltInLayout()
{
    auto place = [this](const char* name, Qt::DockWidgetArea area) {
        QDockWidget* dock = Dock(name);
        dock->setFloating(false);
        addDockWidget(area, dock);
        dock->show();
        return dock;
    };
    auto* modulos = place("dpModulos", Qt::LeftDockWidgetArea);
    auto* procesos = place("dpProcesos", Qt::LeftDockWidgetArea);
    splitDockWidget(modulos, procesos, Qt::Horizontal);
    auto* favoritos = place("dpFavoritos", Qt::RightDockWidgetArea);
    auto* indicadores = place("dpMisIndicadores", Qt::RightDockWidgetArea);
    splitDockWidget(favoritos, indicadores, Qt::Horizontal);
    auto* navegador = place("dpNavegador", Qt::BottomDockWidgetArea);
    place("dpBuscar", Qt::RightDockWidgetArea)->hide();
    if (SingleModuleMode()) modulos->hide();
    dpTitulo_->hide();
    SizeBuiltInPanels();
    // The browser action (the "Navegador" panel's) goes on with a screen wider than 800 pixels.
    navegador->setVisible(ScreenWidth() > 800);
}

void TfrmMenuKovex::SizeBuiltInPanels()
{
    QDockWidget* modulos = Dock("dpModulos");
    QDockWidget* navegador = Dock("dpNavegador");
    QDockWidget* indicadores = Dock("dpMisIndicadores");
    // The sizes apply to the arrangement as it stands, not to the one the layout last computed.
    layout()->activate();
    // With no central widget the docks share the whole window, and sizes that don't add up to it are
    // scaled; "Procesos" in the middle takes what the others leave (at least its own 327 pixels).
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const int across = indicadores->geometry().right() - modulos->geometry().left() + 1 - 3 * separator;
    const int down = navegador->geometry().bottom() - modulos->geometry().top() + 1 - separator;
    resizeDocks({modulos, Dock("dpProcesos"), Dock("dpFavoritos"), indicadores},
                {254, std::max(327, across - 254 - 174 - 206), 174, 206}, Qt::Horizontal);
    resizeDocks({modulos, navegador}, {std::max(1, down - 140), 140}, Qt::Vertical);
}

void TfrmMenuKovex::ApplyPanelLock()
{
    const bool locked = actLockPanels->isChecked();
    for (auto& [name, panel] : panels_) {
        panel.dock->setFeatures(locked ? QDockWidget::NoDockWidgetFeatures
                                       : QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                                             QDockWidget::DockWidgetClosable);
        // Locked panels keep their strip but lose its caption buttons.
        for (QToolButton* button : panel.captionButtons) button->setVisible(!locked);
    }
    for (auto* bar : {barMenu_, barSistema_}) {
        bar->setMovable(!locked);
        bar->setFloatable(!locked);
    }
}

} // namespace kv::launcher
