/*
 * Starts the update administrator program through the desktop's shell edge and reads the
 * installation's automatic-update setting from the system-information gateway. Both pass the
 * gateway's or the shell's failures to the caller.
 */
#include "launcher/core/UpdateAdministrator.h"

#include "launcher/core/TLogueoDesktop.h"
#include "platform/log/TLogFile.h"
#include "platform/result/VariantHelpers.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/core/Exceptions.h"
#include "runtime/os/ShellExecute.h"

namespace kv::launcher {

void ExecuteUpdateAdministrator(const std::string& kind, const std::string& folder, const std::string& programFileName,
                                const std::string& arguments)
{
    const std::string program = IncludeBackslash(folder) + UpdateAdministratorProgram;
    // Built before the try so that the catch can log it. For example, kind EjecutableCliente, file
    // C:\p.exe and arguments -x give: EjecutableCliente "C:\p.exe" -x.
    const std::string parameters = kind + " \"" + programFileName + "\" " + arguments;
    try {
        // Checked before logging and before starting anything, so a session without a desktop
        // raises without launching the program.
        if (!desktop().isInteractiveUser())
            throw Exception("No hay usuario interactivo.");
        LogFile().WriteLog(ltAudit, "uUpdate ExecuteUpdateAdministrator ShellExecute " + program +
                                        " Parametros:  " + parameters);
        desktop().shellExecute(0, "open", program, parameters, folder, os::ShowNormal, {});
    } catch (const std::exception& e) {
        LogFile().WriteException(ltFail, "ExecuteUpdateAdministrator: " + parameters, e);
        // Rethrows the same exception after logging, so callers still see the failure.
        throw;
    }
}

bool IsAutoUpdateOn(const std::string& installationId)
{
    return sysinfo::TKvSysInfoGateWay::SysClient(installationId)->CUConfig().UpdateAutomatico();
}

} // namespace kv::launcher
