#pragma once
// The system-information dialog ("Información del sistema"): the platform version and the
// installation's folders, the workstation's operating system, language, processor, memory and
// drives, the hot fixes installed on the application server, and the user's consent to the usage
// ping ([Ping] Habilitado of the user's client settings file, written when the dialog closes).
//
// The hot fixes are asked for once per dialog, when their page is first shown, through the log-on
// server's Execute of "ADM_PROC\HOTFIX_INSTALADOS_EXECUTE"; an error result goes to the error
// handler and leaves the page empty, and the next visit asks again.

#include "launcher/core/MenuPlatformAdapter.h"
#include "launcher/ui/DriveRows.h"
#include "runtime/variant/Variant.h"

#include <QDialog>

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLocale;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;

namespace kv::launcher {

inline constexpr const char* HotFixProcess = "ADM_PROC\\HOTFIX_INSTALADOS_EXECUTE";

// Where the dialog's facts come from; each empty member takes the product's own.
struct InfoSistemaSources {
    std::function<std::vector<VolumeRecord>()> volumes;   // MountedVolumes
    // SystemDir and ConfigDir of the installation's client record.
    std::function<std::pair<std::string, std::string>(const std::string& installationId)> folders;
    // Execute (Process, Params, var OwnerData) on the log-on server; answers its VResult.
    std::function<Variant(const std::string& process, const std::string& params, Variant& ownerData)> execute;
    // The application's exception handler (the main window passes its own).
    std::function<void(std::exception_ptr)> showError;
};

class TfrmInfoSistema : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInfoSistema(QWidget* owner = nullptr, InfoSistemaSources sources = {});

    void SetInstallationId(std::string installationId) { installationId_ = std::move(installationId); }
    void SetAdapter(IMenuPlatformAdapter* adapter) { adapter_ = adapter; }

    bool HotFixesLoaded() const { return hotFixesLoaded_; }

    QTabWidget* pcPaginas;
    QLabel* laVersion;
    QLabel* laCarpetaInst;
    QLabel* laCarpetaConfig;
    QLabel* laSistemaOperativo;
    QLabel* laLenguajeSO;
    QLabel* laCPU;
    QLabel* laMemoriaFisica;
    QLabel* laMemoriaDisponible;
    QTreeWidget* lvDrives;
    QPlainTextEdit* MemoHotFix;
    QCheckBox* cxCheckBox1;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateSistemaPage();
    QWidget* CreateEquipoPage();
    QWidget* CreateHotFixPage();
    void FormShow();
    void FillDrives();
    void PageChanged(int index);
    void LoadHotFixes();
    std::string SettingsFilePath() const;

    InfoSistemaSources sources_;
    std::string installationId_;
    IMenuPlatformAdapter* adapter_ = nullptr;
    bool hotFixesLoaded_ = false;
    bool shown_ = false;
};

// The row "Lenguaje:": the native name of the locale's language ("español"); the C (POSIX) locale,
// which names none, says so instead of leaving the row empty.
QString LanguageText(const QLocale& locale);

// What the main window's "Información del Sistema..." does: the dialog for the installation and
// the adapter, shown modally over `owner`, then released. `showError` is the window's handler.
void ShowInfoSistema(QWidget* owner, const std::string& installationId, IMenuPlatformAdapter& adapter,
                     std::function<void(std::exception_ptr)> showError = {});

} // namespace kv::launcher
