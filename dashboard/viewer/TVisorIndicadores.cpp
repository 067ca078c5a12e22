/*
 * Shows the indicator page in a docked text browser. The constructor decodes the stored password,
 * makes the fetch source and starts the first fetch; a 500 ms poll timer then calls Refresh until
 * the source is suspended. When the source's fetch time differs from the one shown,
 * ShowFetchedValues decodes the fetched recordset and Render drops hidden indicators and renders
 * the template; when it matches, Refresh starts another fetch once refreshMinutes_ have passed.
 * Every failure ends as a message page, and loadPage is the one place the browser receives HTML
 * and its base folder.
 */
#include "dashboard/viewer/TVisorIndicadores.h"

#include "dashboard/template/IndicatorTemplate.h"
#include "dashboard/template/IndicatorValueFormat.h"
#include "dashboard/viewer/VisorPages.h"

#include "platform/crypto/EncryptText.h"
#include "platform/db/HexText.h"
#include "platform/db/RecordsetTransfer.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/Recordset.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"
#include "runtime/variant/Variant.h"
#include "uikit/Panel.h"

#include <QAbstractEventDispatcher>
#include <QMenu>
#include <QTextBrowser>
#include <QTextOption>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <sstream>

namespace kv::dashboard {

namespace {

constexpr int kStatusPanelHeight = 15;
constexpr int kFetchPollMilliseconds = 500;
constexpr std::string_view kNoPermission = " no posee permiso a los indicadores";
constexpr std::string_view kTemplateError = "Error interpretando la plantilla de indicadores. ";

std::string messageOf(const std::exception& e)
{
    return e.what();
}

// Template files are the users' own: UTF-8, or the Windows code page they were written in.
std::string readTemplateFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EFOpenError("Cannot open file \"" + file.string() + "\"");
    std::ostringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    // Valid UTF-8 is kept as is; any other bytes are read as code page 1252, so decoding never
    // rejects a file.
    return text::isValidUtf8(text) ? text : text::cp1252ToUtf8(text);
}

} // namespace

TVisorIndicadores::TVisorIndicadores(QWidget* dockPanel, std::string server, std::string installationId,
                                     std::string user, std::string storedPassword, std::filesystem::path programFolder,
                                     std::string company, VisorPaths paths, IndicatorSourceFactory source)
    : dockPanel_(dockPanel), server_(std::move(server)), installationId_(std::move(installationId)),
      user_(std::move(user)), programFolder_(std::move(programFolder)), company_(std::move(company)),
      paths_(std::move(paths)), settings_(paths_.settingsFile)
{
    popup_ = new QMenu(dockPanel);
    popup_->setObjectName(QStringLiteral("popupPanelIndicadores"));
    QAction* config = popup_->addAction(QStringLiteral("Configurar"));
    config->setObjectName(QStringLiteral("mnuitmConfig"));
    // Connected with this as context, so the menu actions stop calling the viewer once it is
    // destroyed.
    connect(config, &QAction::triggered, this, [this] { RunConfigurationTool(); });
    QAction* refresh = popup_->addAction(QStringLiteral("Actualizar"));
    refresh->setObjectName(QStringLiteral("mnuitmRefresh"));
    connect(refresh, &QAction::triggered, this, [this] { Refresh(true); });

    statusPanel_ = new uikit::TPanel(dockPanel);
    statusPanel_->setObjectName(QStringLiteral("PanelparaMostrarCartelito"));
    statusPanel_->setCaption(QStringLiteral("...."));
    statusPanel_->setFixedHeight(kStatusPanelHeight);

    browser_ = new QTextBrowser(dockPanel);
    browser_->setObjectName(QStringLiteral("BrowserParaIndicadores"));
    browser_->setOpenLinks(false);   // links are ours to act on (eventFilter)
    // Lines break between words only: a word wider than the panel makes it scroll sideways instead
    // of being cut in two (the browser's own default breaks anywhere).
    browser_->setWordWrapMode(QTextOption::WordWrap);
    browser_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(browser_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(browser_->mapToGlobal(at)); });
    // Mouse tracking makes the viewport send moves without a pressed button to the filter
    // installed next.
    browser_->viewport()->setMouseTracking(true);
    browser_->viewport()->installEventFilter(this);

    // A dock panel with a layout gets both widgets added to it; one without gets a zero-margin
    // vertical layout that the viewer owns and deletes; with no dock panel nothing is laid out.
    QLayout* layout = dockPanel ? dockPanel->layout() : nullptr;
    if (dockPanel && !layout) {
        auto* own = new QVBoxLayout(dockPanel);
        own->setContentsMargins(0, 0, 0, 0);
        own->setSpacing(0);
        ownLayout_ = own;
        layout = own;
    }
    if (layout) {
        layout->addWidget(browser_);
        layout->addWidget(statusPanel_);   // below the browser: the bottom of the panel
    }

    // Started by each startFetch and stopped in ShowFetchedValues; each tick calls Refresh(false),
    // which returns early while the fetch runs.
    fetchPoll_ = new QTimer(this);
    fetchPoll_->setInterval(kFetchPollMilliseconds);
    connect(fetchPoll_, &QTimer::timeout, this, [this] { Refresh(false); });

    try {
        // The stored password is hex text; decoded and passed through EncryptText it becomes the
        // form the source is given. On failure source_ stays null, so every later Refresh, forced
        // or not, returns at once.
        password_ = EncryptText(HexToText(storedPassword));
    } catch (const std::exception& e) {
        // Without the key there is nothing to sign on with: say so instead of fetching.
        statusPanel_->hide();
        ShowMessagePage(messageOf(e), false);
        return;
    }
    source_ = source(server_, installationId_, user_, password_);
    ShowMessagePage("Obteniendo indicadores...", true);
    startFetch();
    // Lets the first Refresh past the minutes check, whatever shownFetchTime_ holds.
    firstTime_ = true;
}

TVisorIndicadores::~TVisorIndicadores()
{
    // The source ends its thread itself without waiting for a fetch in progress.
    source_.reset();
    // Removed before the browser goes, so deleting its viewport sends no events to this object.
    if (browser_) browser_->viewport()->removeEventFilter(this);
    delete statusPanel_;
    delete browser_;
    delete popup_;
    // Non-null only when the constructor made the layout itself.
    delete ownLayout_;
}

int TVisorIndicadores::defaultFontSize() const
{
    return browser_ ? browser_->font().pointSize() : kDefaultFontSize;
}

std::string TVisorIndicadores::companyFilter() const
{
    // Empty unless the settings limit the view to the active company.
    return settings_.onlyActiveCompany() ? company_ : std::string();
}

void TVisorIndicadores::startFetch()
{
    // The filter is read again for every fetch, so a settings change applies to the next one. The
    // status panel stays shown while a fetch runs; Refresh reads a hidden panel as none running.
    source_->setCompanyFilter(companyFilter());
    source_->Resume();
    statusPanel_->show();
    fetchPoll_->start();
}

void TVisorIndicadores::refreshWhenIdle()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // idleConnection_ keeps later calls from adding a second handler; Refresh then runs each time
    // the event loop is about to wait.
    if (dispatcher && !idleConnection_)
        idleConnection_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Refresh(false); });
}

void TVisorIndicadores::Refresh(bool forced)
{
    if (!source_ || !browser_ || !statusPanel_) return;   // nothing to fetch with, or the panel is gone
    try {
        // Whole minutes, counted on whole milliseconds so that eleven minutes are not 10.999...
        const long long minutes = std::llround((Now() - shownFetchTime_) * 86400000.0) / 60000;
        // Waits only when all four hold: the interval has not passed, it is not the first call, it
        // is not forced, and no fetch is running; a running fetch is polled on every call.
        if (minutes <= refreshMinutes_ && !firstTime_ && !forced && statusPanel_->isHidden()) return;
        firstTime_ = false;
        if (!source_->Suspended()) return;   // the fetch still runs: its values come at a later call
        // A new fetch time means results not yet shown: they are shown, their time kept, and the
        // next fetch waits for a later call. An equal time means they are shown already, so a
        // fetch starts.
        if (source_->FetchTime() != shownFetchTime_) {
            ShowFetchedValues();
            shownFetchTime_ = source_->FetchTime();
            return;
        }
        startFetch();
    } catch (const std::exception& e) {
        ShowMessagePage(messageOf(e), false);
    }
}

void TVisorIndicadores::ShowFetchedValues()
{
    if (!source_->Suspended()) return;
    // Polling ends here until the next startFetch, whatever the outcome below.
    fetchPoll_->stop();
    try {
        QFont font = browser_->font();
        // The font size is taken from the settings on every display, for a message as much as for
        // a page.
        font.setPointSize(settings_.fontSize());
        browser_->setFont(font);
        statusPanel_->hide();
        if (!source_->Success()) {
            const std::string error = source_->ErrorText();
            // Only this exact error text gets the server's name appended.
            if (error == "No es posible establecer una conexión con el servidor")
                ShowMessagePage(error + ". Verifique que el servidor de tablero se encuentre activo en la máquina " + server_ + ".",
                                false);
            else
                ShowMessagePage(error, false);
            return;
        }
        const RecordsetRef values = TextToRecordset(source_->ValuesAsText(), true);
        // A missing recordset is raised so it ends as a message page like any other failure.
        if (!values) throw Exception("No se recibieron indicadores");
        Render(*values);
    } catch (const std::exception& e) {
        ShowMessagePage(messageOf(e), false);
    }
}

std::string TVisorIndicadores::workOutTemplatePath() const
{
    std::string path = settings_.templateFile();
    if (path.empty()) path = (paths_.templatesFolder / "Agrupado por Panel" / "Liviana.htm").string();
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path : std::string(kBuiltInTemplateName);
}

const std::string& TVisorIndicadores::templateText()
{
    if (templatePath_ == kBuiltInTemplateName) return builtInTemplate();
    if (!templateCached_) {
        cachedTemplate_ = readTemplateFile(templatePath_);
        templateCached_ = true;
    }
    return cachedTemplate_;
}

void TVisorIndicadores::Render(Recordset& values)
{
    try {
        // No rows means the user has no indicators: a message replaces the template.
        if (values.RecordCount() == 0) {
            ShowMessagePage("El usuario " + user_ + std::string(kNoPermission), false);
            return;
        }
        // The interval is read again on each render, so Refresh uses the latest setting.
        refreshMinutes_ = settings_.refreshMinutes();
        const std::string path = workOutTemplatePath();
        // A different path drops the cached text so templateText reads the new file; the same path
        // keeps the text read earlier, so edits to that file show only after the path changes.
        if (path != templatePath_) {
            templateCached_ = false;
            cachedTemplate_.clear();
        }
        templatePath_ = path;

        std::vector<std::string> hidden;
        // Keys are folded once here and each row's key with the same text::fold, so both sides
        // compare in one form, "tablero\panel\codigo".
        for (const std::string& key : settings_.hiddenIndicators(company_)) hidden.push_back(text::fold(key));
        if (!hidden.empty()) {
            values.MoveFirst();
            while (!values.Eof()) {
                const std::string key = VarToStr(values.Value("NombreTablero")) + "\\" + VarToStr(values.Value("NombrePanel"))
                                      + "\\" + VarToStr(values.Value("CodigoIndicador"));
                // A match is deleted from the caller's recordset itself, before the template sees
                // it.
                if (std::find(hidden.begin(), hidden.end(), text::fold(key)) != hidden.end()) values.Delete();
                values.MoveNext();
            }
        }

        // Numbers take the separators of country_'s page settings.
        const std::string page = RenderTemplate(templateText(), values, kDefaultGroupField, viewerGroupFieldList(),
                                                CountryPageSettings(country_));
        // Relative links and images resolve against the template's folder, or the program folder
        // for the built-in template.
        loadPage(page, templatePath_ == kBuiltInTemplateName ? programFolder_
                                                              : std::filesystem::path(templatePath_).parent_path());
    } catch (const std::exception& e) {
        ShowMessagePage(std::string(kTemplateError) + messageOf(e), false);
    }
}

void TVisorIndicadores::ShowMessagePage(std::string_view message, bool fetching)
{
    loadPage(messagePage(message, fetching), programFolder_);
}

void TVisorIndicadores::loadPage(std::string page, std::filesystem::path baseFolder)
{
    page_ = std::move(page);
    // The page is kept even without a browser.
    if (!browser_) return;
    pageFolder_ = std::move(baseFolder);
    const QString folder = QString::fromStdString(pageFolder_.string());
    browser_->setSearchPaths({folder});
    // The trailing "/" makes the folder itself the base, so relative URLs resolve inside it rather
    // than beside it.
    browser_->document()->setBaseUrl(QUrl::fromLocalFile(folder + QLatin1Char('/')));
    // Pages are held as UTF-8, so they are decoded as such.
    browser_->setHtml(QString::fromUtf8(page_.data(), qsizetype(page_.size())));
}

} // namespace kv::dashboard
