/*
 * Implements Execute. The descriptor is checked first, by its length and then by the session
 * server when a socket is set. Next the process name is checked, and then the hot-fix list from
 * the configured folder is read into the owner data. Each failure is logged and answered as an
 * error VResult built by ErrorResult.
 */
#include "outside/admproc/TAdmProcServer.h"

#include "outside/admproc/HotFixList.h"
#include "outside/admproc/SessionCheck.h"
#include "platform/log/TLogFile.h"
#include "platform/result/TVarResult.h"
#include "runtime/text/Text.h"

namespace kv::admproc {

namespace {

constexpr std::size_t kMaxDescriptorBytes = 4096;
constexpr std::size_t kMaxShownProcess = 100;
constexpr std::int32_t kErrorCode = 1000;

Variant ErrorResult(const std::string& message)
{
    // Every error answer carries ADM_PROC, Execute, code 1000 and the message.
    return TVarResult(16, "ADM_PROC", "Execute", kErrorCode, "", message, "", "", 0, 0, 'T').ToVResult();
}

// The caller's process name as it may be shown: cut, and without line breaks.
std::string Shown(const std::string& process)
{
    // The name is cut to 100 bytes, and CR, LF and NUL become spaces, so a caller cannot add lines
    // to the log or the answer.
    std::string shown = process.substr(0, kMaxShownProcess);
    for (char& c : shown)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return shown;
}

} // namespace

bool TAdmProcServer::DescriptorAccepted(const std::string& descriptor, std::string& reason) const
{
    // A blank descriptor, or one over 4096 bytes, is refused without asking and with no reason;
    // when there is no session socket, any other descriptor passes.
    if (text::trim(descriptor).empty() || descriptor.size() > kMaxDescriptorBytes) return false;
    if (place_.sessionSocket.empty()) return true;
    return SessionKnowsDescriptor(place_.sessionSocket, descriptor, reason);
}

Variant TAdmProcServer::Execute(const std::string& descriptor, const std::string& process, Variant& ownerData)
{
    // The descriptor first: no answer goes to a caller the session server does not know.
    std::string reason;
    bool accepted = false;
    try {
        accepted = DescriptorAccepted(descriptor, reason);
    } catch (const std::exception& e) {
        // A failure to ask the session server is answered apart from a refusal and names the
        // error.
        LogFile().WriteException(ltFail, "kvadmprocd: servidor de sesiones", e);
        return ErrorResult(std::string("No se pudo validar el descriptor de cliente (") + e.what() + ")");
    }
    if (!accepted) {
        LogFile().WriteLog(ltFail, "kvadmprocd: descriptor de cliente rechazado");
        return ErrorResult("Descriptor de cliente inválido" + (reason.empty() ? "" : " (" + reason + ")"));
    }
    try {
        // The name is trimmed and ASCII-uppercased, so " adm_proc\hotfix_instalados_execute "
        // matches; ownerData changes only on success.
        if (text::asciiUpper(text::trim(process)) != HotFixProcess) {
            LogFile().WriteLog(ltFail, "kvadmprocd: proceso desconocido " + Shown(process));
            return ErrorResult("Proceso desconocido: " + Shown(process));
        }
        ownerData = Variant(HotFixText(ReadHotFixes(place_.folder / HotFixFileName)));
        return TVarResult().ToVResult();
    } catch (const std::exception& e) {
        LogFile().WriteException(ltFail, "kvadmprocd: Execute", e);
        return ErrorResult(std::string("No se pudo obtener la lista de hot fixes instalados (") + e.what() + ")");
    }
}

const DispatchTable& TAdmProcServer::dispatchTable() const noexcept
{
    // The table is built once, on first use; a[2], the params, is never read.
    static const DispatchTableOf<TAdmProcServer> table = [] {
        DispatchTableOf<TAdmProcServer> t(AdmProcProgId);
        // Execute(descriptor, process, var params, var owner data); params are taken by no process yet.
        t.method(1, "Execute", 4, [](TAdmProcServer& s, const DispatchArgs& a) {
            Variant ownerData = a[3];
            const Variant result = s.Execute(a.get<std::string>(0), a.get<std::string>(1), ownerData);
            // Owner data is written back only when the caller passed it by reference.
            if (a.isByRef(3)) a.setOut(3, ownerData);
            return result;
        });
        return t;
    }();
    return table;
}

} // namespace kv::admproc
