/*
 * Reads the keyboard setting from the installation's client configuration through the
 * system-information gateway. It also measures a control in screen coordinates and starts the
 * keyboard program through the process manager, passing that measure as the command line.
 */
#include "launcher/ui/KeyboardLauncher.h"

#include "launcher/core/TAdministraProcesos.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"

#include <QApplication>
#include <QWidget>

namespace kv::launcher {

bool ShowKeyboardSetting(const std::string& installationId)
{
    return sysinfo::TKvSysInfoGateWay::SysClient(installationId)->CUConfig().GetBooleanValue("MostrarTeclado", false);
}

std::string FocusedControlPosition(const QWidget* control)
{
    if (!control)
        control = QApplication::focusWidget();
    if (!control)
        return {};
    const QPoint origin = control->mapToGlobal(QPoint(0, 0));
    // The corner is mapped from (width, height), one past the last pixel. A 100×20 control at
    // screen (50, 200) gives "200 20 150 100".
    const QPoint corner = control->mapToGlobal(QPoint(control->width(), control->height()));
    return std::to_string(origin.y()) + " " + std::to_string(control->height()) + " " + std::to_string(corner.x()) +
           " " + std::to_string(control->width());
}

void ShowKeyboard(TAdministraProcesos& manager)
{
    // The position is taken when this is called, so the keyboard is placed under whatever control
    // has the focus at that moment.
    manager.RunOrActivate(KeyboardProgram, FocusedControlPosition(), 0, 0, false, "", true);
}

} // namespace kv::launcher
