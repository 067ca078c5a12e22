/*
 * Loads Qt's qtbase_es catalogue and installs it on the application.
 */
#include "uikit/translate/components/QtCatalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kv {

bool installQtSpanishCatalogue(QCoreApplication& app, const QString& folder)
{
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(&app);
    // On a failed load or install, the translator is deleted at once, so no unused child is left
    // on app.
    if (!translator->load(QStringLiteral("qtbase_es"), from) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace kv
