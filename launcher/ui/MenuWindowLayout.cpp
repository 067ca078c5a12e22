// The main window's arrangement: the user's saved one, the built-in one, and the panel lock.

#include "launcher/ui/TfrmMenuKovex.h"

#include "launcher/ui/MenuSettingsClaim.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace kv::launcher {

namespace {

// Bumped when the docks change, so that an older saved arrangement falls back to the built-in one.
// 2: the docks share the window around an empty centre.
constexpr int DockLayoutVersion = 2;

// The built-in panel sizes.
constexpr int ModulosWidth = 254;
constexpr int ProcesosWidth = 327;
constexpr int FavoritosWidth = 174;
constexpr int IndicadoresWidth = 206;
constexpr int NavegadorHeight = 140;

MenuWindowState StateOf(Qt::WindowStates states)
{
    if (states & Qt::WindowMaximized) return MenuWindowState::Maximized;
    if (states & Qt::WindowMinimized) return MenuWindowState::Minimized;
    return MenuWindowState::Normal;
}

// The screen a window's rectangle lies on: the one it overlaps most; off every screen, the primary.
QScreen* ScreenOf(const QRect& rect)
{
    QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry() & rect;
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

// The rectangle moved, and shrunk where it is larger, so that it lies wholly inside `area`.
QRect FittedInto(QRect rect, const QRect& area)
{
    rect.setSize(rect.size().boundedTo(area.size()));
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
    return rect;
}

// A normal window's place on a screen: the saved one brought wholly onto the screen it lies on
// most (a place off every screen, left by a screen since gone, comes onto the primary one); with
// no usable size, three quarters of the screen, centred.
QRect NormalPlace(const QRect& saved)
{
    const QScreen* screen = ScreenOf(saved);
    if (!screen) return saved;
    const QRect area = screen->availableGeometry();
    if (saved.width() > 0 && saved.height() > 0) return FittedInto(saved, area);
    QRect place(QPoint(), area.size() * 3 / 4);
    place.moveCenter(area.center());
    return place;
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
    // A maximised or minimised window is saved at its normal place, the one it is restored to.
    const bool away = windowState() & (Qt::WindowMaximized | Qt::WindowMinimized);
    const QRect normal = !away ? geometry() : normalPlace_.isValid() ? normalPlace_ : normalGeometry();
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
    // A maximised window's place is not read: un-maximised, it goes to the screen's middle.
    const QRect saved = values.state == MenuWindowState::Maximized
                            ? QRect()
                            : QRect(values.left, values.top, values.width, values.height);
    setWindowState(Qt::WindowNoState);
    setGeometry(NormalPlace(saved));
    if (values.state == MenuWindowState::Maximized) Maximise();
    else if (values.state == MenuWindowState::Minimized) setWindowState(Qt::WindowMinimized);
    actLockPanels->setChecked(values.lockedPanels);
    actVerPanelTitulo->setChecked(values.showTitlePanel);
    SetFontSize(values.fontSize);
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
    // Only the window that keeps the user's settings runs the one-time resets: one opened beside it
    // reads the files as that window left them.
    const bool keeper = KeepsUserSettings(*settings);
    try {
        // A window with no saved state opens maximised: the first run, and a new window opened
        // before the first one ever saved its own.
        MenuWindowSettings current = CurrentValues();
        current.state = MenuWindowState::Maximized;
        if (keeper && !settings->FirstRunDone()) settings->ResetForFirstRun();
        if (keeper && !settings->BarsResetDone()) settings->ResetBarLayout();
        ApplyValues(settings->Read(current, ScreenWidth(), talvo));
    } catch (const std::exception& error) {
        settingsError_ = error.what();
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

// Maximised: the state, for a window manager to apply, and the screen's free area as the window's
// geometry, which is all that maximising means on a display without one (the state alone would
// leave the window where it was). The normal place is kept for restoring and saving.
void TfrmMenuKovex::Maximise()
{
    const QRect normal = geometry();
    // The geometry first: setting it would take a maximised window out of its state.
    if (const QScreen* screen = ScreenOf(normal)) setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    normalPlace_ = normal;
}

// The window goes on the screen only after its first showing's steps, and those let the display's
// events through (the menus load under the progress text): the display's word on a window not yet
// on the screen may take the maximised state away, and the window manager would then frame a
// screen-sized normal window. The state the layout gave comes back before the window is shown,
// with its normal place kept.
void TfrmMenuKovex::KeepFirstState(Qt::WindowStates wanted)
{
    // The widget and its native window may each hold a state of their own by now: both must say so.
    QWindow* native = windowHandle();
    const Qt::WindowStates nativeState = native ? native->windowStates() : windowState();
    if (!(wanted & Qt::WindowMaximized) || ((windowState() & nativeState) & Qt::WindowMaximized)) return;
    const QRect normal = normalPlace_;
    setWindowState(windowState() | Qt::WindowMaximized);
    if (native) native->setWindowStates(nativeState | Qt::WindowMaximized);
    if (normal.isValid()) normalPlace_ = normal;
}

// A normal window whose frame (known once a window manager has framed it) reaches past its
// screen's free area is moved onto it.
void TfrmMenuKovex::KeepOnScreen()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    const QRect frame = frameGeometry();
    const QScreen* screen = ScreenOf(frame);
    if (!screen || screen->availableGeometry().contains(frame)) return;
    move(FittedInto(frame, screen->availableGeometry()).topLeft());
}

// Leaving the maximised state, a window that still covers its screen's free area goes back to its
// normal place: a display without a window manager moves nothing by itself, and a window manager
// restores a window first shown maximised to that same area.
void TfrmMenuKovex::LeftMaximised()
{
    // Once the windowing system has applied the new state.
    QTimer::singleShot(0, this, [this] {
        const QScreen* screen = ScreenOf(geometry());
        if (!normalPlace_.isValid() || !screen || (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
            return;
        const QRect area = screen->availableGeometry();
        if (geometry().size() == area.size() || frameGeometry().contains(area)) setGeometry(normalPlace_);
    });
}

void TfrmMenuKovex::SaveWindowLayout()
{
    const auto settings = Settings();
    if (!settings) throw EMenuSettings(settingsError_);
    if (!KeepsUserSettings(*settings)) return;
    settings->Write(CurrentValues(), adapter_->IsTalvoPlatform());
    MenuSettings::WriteLayout(settings->DockLayoutFile(), saveState(DockLayoutVersion));
    std::vector<MenuSettings::BarPlacement> bars;
    for (auto* bar : {barMenu_, barSistema_})
        bars.push_back({bar->objectName().toStdString(), int(toolBarArea(bar)), !bar->isHidden()});
    MenuSettings::WriteBarLayout(settings->BarLayoutFile(), bars);
}

bool TfrmMenuKovex::KeepsUserSettings(const MenuSettings& settings)
{
    // Asked once: a window that found the settings claimed stays a guest even after their keeper
    // closed, since what it shows was never read as its own.
    if (!settingsClaimAsked_) settingsClaim_ = MenuSettingsClaim::Take(settings.MainWindowLockFile());
    settingsClaimAsked_ = true;
    return settingsClaim_ != nullptr;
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
    // The sizes apply to the arrangement as it stands, not to the one the layout last computed.
    layout()->activate();
    // The middle row holds the side panels and the empty centre between them, a separator between
    // each two: "Procesos" takes what the others leave (at least its own width); when the row is too
    // narrow for them all the toolkit scales them.
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const std::pair<const char*, int> row[] = {{"dpModulos", ModulosWidth},
                                               {"dpProcesos", 0},
                                               {"dpFavoritos", FavoritosWidth},
                                               {"dpMisIndicadores", IndicadoresWidth}};
    int left = width(), right = -1, fixed = 0;
    QList<QDockWidget*> docks;
    QList<int> widths;
    for (const auto& [name, wanted] : row) {
        QDockWidget* dock = Dock(name);
        if (dock->isHidden() || dock->isFloating()) continue;
        left = std::min(left, dock->geometry().left());
        right = std::max(right, dock->geometry().right());
        fixed += wanted;
        docks.append(dock);
        widths.append(wanted);
    }
    const int rest = right - left + 1 - fixed - int(docks.size()) * separator;
    for (int& wanted : widths)
        if (wanted == 0) wanted = std::max(ProcesosWidth, rest);
    if (!docks.isEmpty()) resizeDocks(docks, widths, Qt::Horizontal);
    if (QDockWidget* navegador = Dock("dpNavegador"); !navegador->isHidden() && !navegador->isFloating())
        resizeDocks({navegador}, {NavegadorHeight}, Qt::Vertical);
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
