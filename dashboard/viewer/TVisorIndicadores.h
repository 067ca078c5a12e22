#pragma once
// The indicator viewer of the launcher's "Mis Indicadores" panel. It owns the fetch source, decides
// when to show new values and when to fetch again, renders the values through the indicator
// template into an HTML browser, and turns clicks on the page's special links into actions:
// starting the dashboard's sibling programs, refreshing, changing the font size. Its settings live
// in the per-user "DefConIM.ini".
//
// Everything runs on the window thread; the fetch source's data is read only on the viewer's turn.
// Nothing is raised to the launcher: every failure ends on the message page.

#include "dashboard/viewer/IndicatorSource.h"
#include "dashboard/viewer/VisorSettings.h"

#include "uikit/Panel.h"

#include <QLayout>
#include <QMenu>
#include <QObject>
#include <QTextBrowser>
#include <QPoint>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class QTimer;

namespace kv {
class Recordset;
}

namespace kv::dashboard {

// Where the viewer's files are: the settings file in the user's data folder of the installation,
// and the templates folder (the installation's configuration folder +
// "Plantillas de Tablero/Templates/VISORMENU").
struct VisorPaths {
    std::filesystem::path settingsFile;
    std::filesystem::path templatesFolder;
};

class TVisorIndicadores : public QObject {
    Q_OBJECT
public:
    // Builds the status panel, the browser and its popup menu on `dockPanel`, shows "Obteniendo
    // indicadores..." and starts the first fetch. `storedPassword` is the hexadecimal stored form;
    // its plain text is encrypted for the service and the configuration tool and kept only so.
    TVisorIndicadores(QWidget* dockPanel, std::string server, std::string installationId, std::string user,
                      std::string storedPassword, std::filesystem::path programFolder, std::string company,
                      VisorPaths paths, IndicatorSourceFactory source = fetchThreadSource());
    ~TVisorIndicadores() override;

    // Shows new values when a fetch has ended, or starts a new fetch when the values on screen are
    // older than the refresh interval (or `forced`).
    void Refresh(bool forced);
    // The installation's country ("AR", "CL", ...): the page writes its figures with that
    // country's separators from the next rendering on (CountryPageSettings).
    void SetCountry(std::string countryCode) { country_ = std::move(countryCode); }
    // Acts on a special link; false for a link the browser should follow itself.
    bool HotSpotClick(const std::string& link);
    void RunConfigurationTool();
    void ShowMessagePage(std::string_view message, bool fetching);
    // Refresh(false) whenever the event loop is about to wait (the launcher's idle refresh).
    void refreshWhenIdle();

    QTextBrowser* browser() const { return browser_; }
    uikit::TPanel* statusPanel() const { return statusPanel_; }
    QMenu* popupMenu() const { return popup_; }
    const std::string& currentPage() const { return page_; }
    int defaultFontSize() const;
    // The template in use: a file path, or "PlantillaPorDefecto".
    const std::string& templatePath() const { return templatePath_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowFetchedValues();
    void Render(Recordset& values);
    void loadPage(std::string page, std::filesystem::path baseFolder);
    void startFetch();
    void changeFontSize(int size);
    void followLink(const std::string& link);
    void showHint(QPoint at);
    std::string companyFilter() const;
    std::string workOutTemplatePath() const;
    const std::string& templateText();
    void startSiblingFromLink(std::string_view file, bool withUser);

    QPointer<QWidget> dockPanel_;
    std::string server_;
    std::string installationId_;
    std::string user_;
    std::string password_;   // the encrypted form, for the service and the configuration tool
    std::filesystem::path programFolder_;
    std::string company_;
    std::string country_;
    VisorPaths paths_;
    VisorSettings settings_;
    std::unique_ptr<IndicatorSource> source_;

    QPointer<QMenu> popup_;
    QPointer<uikit::TPanel> statusPanel_;
    QPointer<QTextBrowser> browser_;
    QPointer<QLayout> ownLayout_;
    QTimer* fetchPoll_ = nullptr;
    QMetaObject::Connection idleConnection_;

    std::string templatePath_;
    std::string cachedTemplate_;
    bool templateCached_ = false;
    std::string page_;
    std::filesystem::path pageFolder_;
    TDateTime shownFetchTime_ = 0;
    int refreshMinutes_ = kDefaultRefreshMinutes;
    bool firstTime_ = true;
    QString pressedLink_;
};

} // namespace kv::dashboard
