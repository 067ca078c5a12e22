/*
 * installQtSpanishCatalogue loads Qt's own Spanish catalogue into an application, so Qt's built-in
 * texts, such as its standard buttons, read in Spanish. When the catalogue is missing it returns
 * false and leaves no translator on the application. The one-argument form is tested against Qt's
 * translations folder; the two-argument form reads from the folder it is given. Each test builds
 * its own QCoreApplication from the shared argc and argv.
 */
#include "uikit/translate/components/QtCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace kv {
namespace {

// QCoreApplication keeps references to argc and argv for as long as it exists, so they live at
// namespace scope rather than on the stack. argv is null-terminated and built from a writable
// array because Qt takes char**.
int argc = 1;
char name[] = "catalogue-test";
char* argv[] = {name, nullptr};

// Qt's own texts (the standard buttons of its dialogs) read in Spanish once the catalogue is in.
TEST(QtCatalogue, QtOwnTextsSpeakSpanish) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // A system without qtbase_es.qm skips the test instead of failing it.
    if (!QFile::exists(QDir(folder).filePath("qtbase_es.qm")))
        GTEST_SKIP() << "qtbase_es.qm is not in " << folder.toStdString() << " (package qt6-translations-l10n)";
    // Only one QCoreApplication may exist at a time; this one is destroyed at the end of the test,
    // before the next test creates its own.
    QCoreApplication app(argc, argv);
    // Before the catalogue is installed, translate returns the source text unchanged.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    ASSERT_TRUE(installQtSpanishCatalogue(app));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
}

TEST(QtCatalogue, MissingCatalogueInstallsNothing) {
    // QTemporaryDir creates an empty folder and removes it when it goes out of scope, so the
    // catalogue is never found there.
    QTemporaryDir empty;
    QCoreApplication app(argc, argv);
    EXPECT_FALSE(installQtSpanishCatalogue(app, empty.path()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    // The check expects any translator the function creates to be a child of app, so an empty list
    // means no translator was left behind.
    EXPECT_TRUE(app.findChildren<QTranslator*>().isEmpty());
}

} // namespace
} // namespace kv
