#pragma once
// Qt's own dialogs and context menus (file dialog, message box buttons, the line edit's menu) take
// their texts from Qt's translation catalogues, not from our resource strings. Loading "qtbase_es"
// makes them speak Spanish with the rest of the kit.

#include <QString>

class QCoreApplication;

namespace kv {

// Installs Qt's Spanish base catalogue from `folder` (by default Qt's translations folder) on `app`;
// the translator object is a child of `app`. False, and nothing installed, when the catalogue is
// missing or unreadable.
bool installQtSpanishCatalogue(QCoreApplication& app, const QString& folder = {});

} // namespace kv
