// The tasks an update leaves for the window's first showing, once per installation and version:
// the obsolete files go and the user's shortcuts are pointed at the current programs. A failure is
// logged and the window goes on: the task runs again at the next start.

#include "launcher/ui/TfrmMenuKovex.h"

#include "launcher/ui/WindowProgress.h"
#include "platform/files/FileVersion.h"
#include "platform/log/TLogFile.h"
#include "platform/postupdate/PostUpdate.h"
#include "runtime/os/Os.h"

#include <exception>

namespace kv::launcher {

namespace {

std::string LauncherVersion() { return GetFileVersionText(os::executablePath().string()); }

std::string ErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Error desconocido";
    }
}

} // namespace

void TfrmMenuKovex::DeleteObsoleteFiles()
{
    LogFile().WriteLog(ltAudit, "TfrmMenu.DoDeleteObsoleteFiles");
    try {
        WindowProgress progress(*this, QStringLiteral("Eliminando archivos obsoletos..."));
        adapter_->DeleteObsoleteFiles(LauncherVersion());
        LogFile().WriteLog(ltAudit, "TfrmMenu.DoDeleteObsoleteFiles OK");
    } catch (...) {
        LogFile().WriteLog(ltError, "Error borrando archivos en TfrmMenu.DoDeleteObsoleteFiles: " +
                                       ErrorText(std::current_exception()));
    }
}

// The folders where users keep shortcuts to the suite's programs: the desktop, the programs started
// at log-in, the documents' "Mis procesos" and the user's own launchers (the desktop's application
// entries, where the other platform had its quick-launch bar).
void TfrmMenuKovex::ConvertAllShortcuts()
{
    LogFile().WriteLog(ltAudit, "TfrmMenu.DoConvertAllShortcuts");
    try {
        using os::KnownFolder;
        const std::vector<std::string> folders{
            os::knownFolder(KnownFolder::Desktop).string(), os::knownFolder(KnownFolder::Startup).string(),
            (os::knownFolder(KnownFolder::Personal) / "Mis procesos").string(),
            (os::knownFolder(KnownFolder::AppData) / "applications").string()};
        ConvertShortcutsOnce(adapter_->GetInstallationId(), LauncherVersion(), folders);
        LogFile().WriteLog(ltAudit, "TfrmMenu.DoConvertAllShortcuts terminó ok");
    } catch (...) {
        LogFile().WriteLog(ltError, "Error convirtiendo shortcuts, en TfrmMenu.DoConvertAllShortcuts: " +
                                       ErrorText(std::current_exception()));
    }
}

} // namespace kv::launcher
