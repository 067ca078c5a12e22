// The registered messages through which other windows and programs reach the main window. They
// arrive on the installation's message bus, which hands each one to the window from the event
// loop's queue: a sender never waits for the window.

#include "launcher/ui/TfrmMenuKovex.h"

#include "dashboard/viewer/TVisorIndicadores.h"
#include "launcher/core/AuxSockets.h"
#include "launcher/core/MessageBus.h"
#include "launcher/ui/FileNotifier.h"
#include "launcher/ui/TFrameBrowserContainer.h"

#include <QDockWidget>

namespace kv::launcher {

void TfrmMenuKovex::StartMessageBus()
{
    if (bus_) return;
    try {
        const std::string installation = adapter_->GetInstallationId();
        const auto socket = options_.messageBusSocket ? options_.messageBusSocket(installation)
                                                      : MessageBusSocket(installation);
        bus_ = std::make_unique<MessageBus>(socket, [this](const BusMessage& message) { HandleMessage(message); });
    } catch (const std::exception& error) {
        // An unsafe runtime folder: the window works without messages from other programs.
        qWarning("%s", error.what());
    }
}

void TfrmMenuKovex::HandleMessage(const BusMessage& message)
{
    try {
        if (message.name == "FILE_NOTIFIER_MSG") {
            const std::string address = ReadNotifiedAddress(message.first);
            QDockWidget* navegador = Dock("dpNavegador");
            if (navegador->isHidden()) navegador->show();
            EnsureBrowsers();
            if (browsers_ && !address.empty()) browsers_->AddNotifiedPage(QString::fromStdString(address));
            if (isMinimized()) showNormal();
            else show();
            raise();
            activateWindow();
        } else if (message.name == "WM_REFRESHCONNECTION") {
            // The bus already delivers from the queue, never inside the sender's call.
            UpdateStatusBar();
        } else if (message.name == "VisorTableroMenuActualizar") {
            if (visor_) visor_->Refresh(true);
        } else if (message.name == "WM_CREATEPANELTABLERO") {
            CreateIndicatorViewer();
        }
    } catch (...) {
        // A message from outside never ends the window.
    }
}

} // namespace kv::launcher
