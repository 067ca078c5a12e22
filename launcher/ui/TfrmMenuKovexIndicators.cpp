// The "Mis Indicadores" panel: its viewer is made the first time the panel shows, made again for a
// new company, and freed with the window.

#include "launcher/ui/TfrmMenuKovex.h"

#include "dashboard/viewer/TVisorIndicadores.h"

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

void TfrmMenuKovex::CreateIndicatorViewer()
{
    visor_.reset();
    if (!options_.indicatorViewerFactory || !adapter_) return;
    try {
        visor_ = options_.indicatorViewerFactory(PanelBody("dpMisIndicadores"), *adapter_);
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
    if (visor_) CreateIndicatorViewer();
}

} // namespace kv::launcher
