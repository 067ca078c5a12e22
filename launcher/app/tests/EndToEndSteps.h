#pragma once
// The steps of the launcher's end-to-end walk past the sign-on and the company changes, each done
// as a person does it on the main window, each answering false (with the failure added) when the
// walk cannot go on. Pictures go to KV_SHOT_DIR under the step's name.

#include "launcher/tests/road/RoadInstallation.h"

#include <QString>

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

namespace kv::launcher {

class TMenuTreeView;
class TfrmMenuKovex;

namespace e2e {

// The tree of a module in the "Procesos" panel, once it was shown.
TMenuTreeView* TreeOf(const TfrmMenuKovex& window, std::int32_t module);
// The child of `parent` (a top-level row without one) whose text is `text`.
QTreeWidgetItem* ChildNamed(QTreeWidget& tree, QTreeWidgetItem* parent, const QString& text);

// Types into "Buscar (F3):", picks an item of the drop-down: its module and node show.
bool SearchAndOpen(TfrmMenuKovex& window);
// Drops a file and a link on "Favoritos": both land in the favourites folder and show in the panel.
bool KeepFavourites(TfrmMenuKovex& window, const road::RoadInstallation& installation);
// "Navegador" shows the start page in the real web view.
bool ShowStartPage(TfrmMenuKovex& window);
// "Mis Indicadores" shows the dashboard service's indicators of the company.
bool ShowIndicators(TfrmMenuKovex& window);
// The window's ping timer fires: the ping service logs the workstation's lines.
bool PingUsage(TfrmMenuKovex& window, const road::RoadInstallation& installation);
// "Mostrar teclado" starts the on-screen keyboard from the system folder and it shows.
bool OpenKeyboard(TfrmMenuKovex& window, const road::RoadInstallation& installation);
// "Información del Sistema..." lists the application server's hot fixes.
bool ShowHotFixes(TfrmMenuKovex& window);

} // namespace e2e
} // namespace kv::launcher
