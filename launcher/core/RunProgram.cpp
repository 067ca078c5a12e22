// Starting module programs: the program file resolved against the log-on server's program folder,
// the command line that hands the program the session (user, company, process, item), and the
// shell start with the update administrator as the fallback for a missing file.

#include "launcher/core/RunProgram.h"

#include "launcher/core/EarlyFailureNotice.h"
#include "launcher/core/TLogueo.h"
#include "launcher/core/TLogueoDesktop.h"
#include "platform/result/VariantHelpers.h"
#include "runtime/com/IDispatchObj.h"
#include "runtime/os/Os.h"
#include "runtime/os/ShellExecute.h"
#include "runtime/text/Text.h"

#include <filesystem>

namespace kv::launcher {

namespace {

// Process numbers above this one are sibling tools, which take the short layout and their own
// number less this one.
constexpr std::int32_t ToolProcessBase = 10000;
constexpr std::intptr_t FileNotFound = 2;
constexpr std::intptr_t HandedToAdministrator = 33;
constexpr std::int32_t FailureFlags = 8240;   // task-modal, exclamation icon

// The started program learns its installation from its environment (the command line names only
// user, company and process), so it signs on where the launcher did; its failure in its first
// seconds is told to the user.
os::StartExtras startExtrasFor(const std::string& installationId)
{
    os::StartExtras extras;
    if (!installationId.empty())
        extras.environment.push_back(std::string(InstallationVariable) + "=" + installationId);
    extras.onEarlyEnd = ReportEarlyEnd;
    extras.watch = EarlyFailureWatch;
    return extras;
}

std::size_t lastSeparator(std::string_view file)
{
    return file.find_last_of("/\\");
}

std::string fileNameOf(std::string_view file)
{
    const auto at = lastSeparator(file);
    return std::string(at == std::string_view::npos ? file : file.substr(at + 1));
}

// The other platform's programs are named "<name>.Exe" and may be named without it; this platform's
// own programs (the launcher itself) have no extension at all. A name without one that names a file
// as it stands is that file.
bool NeedsExeExtension(const std::string& file, const std::string& workingFolder)
{
    if (fileNameOf(file).find('.') != std::string::npos)
        return false;
    std::error_code ec;
    const std::filesystem::path path(file);
    if (std::filesystem::is_regular_file(path, ec))
        return false;
    return !(path.is_relative() && !workingFolder.empty() &&
             std::filesystem::is_regular_file(std::filesystem::path(workingFolder) / path, ec));
}

} // namespace

std::string WithoutReplacedMark(std::string path)
{
    constexpr std::string_view mark = " (deleted)";
    if (path.size() > mark.size() && path.ends_with(mark)) path.resize(path.size() - mark.size());
    return path;
}

std::string OwnProgramFile()
{
    return WithoutReplacedMark(os::executablePath().string());
}

std::string QuoteParam(std::string_view text)
{
    return "\"" + std::string(text) + "\" ";
}

std::string TLogueo::BuildCommandLine(const std::string& parameters, std::int32_t itemNumber, bool searchMode,
                                      std::int32_t processNumber)
{
    std::string accountLetter = "A";
    std::string user;
    std::string company = " ";
    if (server_) {
        if (const auto userObject = server_->GetUser()) {
            if (!userObject->PlatformAccount())
                accountLetter = "N";
            user = text::trim(userObject->CommandLineUser());
        }
        if (const auto companyObject = server_->GetCompany())
            company = companyObject->CompanyId();
    }
    std::string item = " ";
    if (searchMode)
        item = "/BUSCAR";
    else if (itemNumber > 0)
        item = std::to_string(itemNumber);

    if (processNumber <= ToolProcessBase)
        return QuoteParam(" ") + QuoteParam(accountLetter) + QuoteParam(user) + QuoteParam(text::trim(company)) +
               QuoteParam(std::to_string(processNumber)) + QuoteParam(" ") + QuoteParam(item) + text::trim(parameters);
    return QuoteParam(" ") + QuoteParam(text::trim(parameters)) + " " + QuoteParam(user) + company + " " +
           QuoteParam(std::to_string(processNumber - ToolProcessBase));
}

void TLogueo::RunProgram(const std::string& programFile, const std::string& parameters, std::int32_t itemNumber,
                         bool searchMode, std::int32_t processNumber)
{
    if (!server_)
        return;
    const std::string programFolder = server_->GetProgramFolder();
    std::string file = programFile;
    if (lastSeparator(file) == std::string::npos)
        file = IncludeBackslash(programFolder) + file;
    const std::string commandLine = text::asciiUpper(parameters) == "NO_PARAM"
                                        ? std::string()
                                        : BuildCommandLine(parameters, itemNumber, searchMode, processNumber);

    const std::intptr_t result =
        ShellExecuteProgram(0, "open", file, InstallationId(), os::Show, programFolder, commandLine);
    // Shown, never raised: the caller still records the item among the recent ones.
    if (result < 32)
        ShowMessageBox(ownerWindow_, "Fallo al Ejecutar el Programa \r\n" + file + " " + parameters, FailureFlags,
                       "Atención", ShellResultDetail(result), 1);
}

std::intptr_t ShellExecuteProgram(std::intptr_t ownerWindow, std::string_view verb, std::string file,
                                  const std::string& installationId, int showMode, const std::string& workingFolder,
                                  const std::string& commandLine)
{
    if (NeedsExeExtension(file, workingFolder))
        file += ".Exe";
    std::intptr_t result = desktop().shellExecute(ownerWindow, verb, file, commandLine, workingFolder, showMode,
                                                  startExtrasFor(installationId));
    if (result != FileNotFound)
        return result;

    // The administrator fetches the missing program and starts it itself; no failure is shown.
    try {
        if (const auto administrator = desktop().createObject(UpdateAdministratorProgId)) {
            const Variant args[] = {fileNameOf(file), commandLine, true, installationId};
            invokeByName(*administrator, "ActualizarEjecutable", DISPATCH_METHOD, args);
            result = HandedToAdministrator;
        }
    } catch (const std::exception&) {
        // No administrator: the missing file is reported as such.
    }
    return result;
}

} // namespace kv::launcher
