// The "Mis Indicadores" panel: its viewer is made the first time the panel shows, made again for a
// new company, and freed with the window; a network account gets a notice saying why it has none.
// A new company also renews the "Buscar..." panel's rows.

#include "launcher/ui/TfrmMenuKovex.h"

#include "dashboard/viewer/TVisorIndicadores.h"
#include "launcher/ui/MenuSearchPanel.h"

#include <QLabel>
#include <QLayout>
#include <QTimer>

namespace kv::launcher {

// Shown without a viewer: the viewer is made from the queue, as the window's own message asking for
// it always was, so that a panel shown during the layout's restore does not wait for it.
void TfrmMenuKovex::IndicatorPanelVisible(bool visible)
{
    if (!visible || !options_.indicatorViewerFactory) return;
    if (visor_) {
        visor_->Refresh(false);
        return;
    }
    if (visorPosted_) return;
    visorPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        visorPosted_ = false;
        CreateIndicatorViewer();
    });
}

namespace {

constexpr const char* NetworkUserNoticeText =
    "Los indicadores no están disponibles para un usuario de red: el servicio del tablero de control "
    "reconoce a cada usuario por su contraseña, y esta sesión se inició sin contraseña.";

// A network account signs on proven by the system, with no password; the dashboard service knows its
// users only by their passwords, so asking it would only bring back its refusal.
bool IsNetworkAccount(IMenuPlatformAdapter& adapter)
{
    try {
        const auto user = adapter.GetUser();
        return user && !user->PlatformAccount();
    } catch (...) {
        return false;   // the viewer tells what goes wrong on its own page
    }
}

QLabel* NewNoticeLabel(QWidget* panel, const char* text)
{
    auto* notice = new QLabel(QString::fromUtf8(text), panel);
    notice->setObjectName(QStringLiteral("lblIndicadoresNoDisponibles"));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    notice->setMargin(12);
    if (panel->layout()) panel->layout()->addWidget(notice);
    notice->show();
    return notice;
}

} // namespace

void TfrmMenuKovex::CreateIndicatorViewer()
{
    visor_.reset();
    if (!options_.indicatorViewerFactory || !adapter_) return;
    QWidget* panel = PanelBody("dpMisIndicadores");
    if (IsNetworkAccount(*adapter_)) {
        if (!panel->findChild<QLabel*>(QStringLiteral("lblIndicadoresNoDisponibles")))
            NewNoticeLabel(panel, NetworkUserNoticeText);
        return;
    }
    try {
        visor_ = options_.indicatorViewerFactory(panel, *adapter_);
    } catch (...) {
        // Without a viewer the panel stays empty; the viewer reports its own failures on its page.
        return;
    }
    if (!visor_) return;
    visor_->refreshWhenIdle();
    visor_->Refresh(false);
}

void TfrmMenuKovex::CompanyChanged()
{
    UpdateStatusBar();
    searchPanel_->CompanyChanged();
    if (visor_) CreateIndicatorViewer();
}

} // namespace kv::launcher
