/*
 * Opens a help file at a context number by starting the program named in KOVEX_HELP_VIEWER with
 * the file and the number as arguments. Failures to start it go through reportError, which uses
 * whatever reporter SetHelpErrorReporter last stored, guarded by one mutex.
 */
#include "platform/app/HtmlHelp.h"

#include "runtime/os/Os.h"
#include "runtime/os/ShellExecute.h"

#include <filesystem>
#include <iostream>
#include <mutex>

namespace kv {

namespace {

std::mutex reporterMutex;
HelpErrorReporter reporter;

void reportError(std::intptr_t owner)
{
    // Copied under the lock and called outside it, so a reporter that itself calls
    // SetHelpErrorReporter does not block on the mutex.
    HelpErrorReporter report;
    {
        std::lock_guard lock(reporterMutex);
        report = reporter;
    }
    const std::string text = "Tópico de la ayuda no encontrada";
    if (report)
        report(owner, text, "Error");
    else
        std::cerr << "Error: " << text << '\n';
}

} // namespace

void SetHelpErrorReporter(HelpErrorReporter newReporter)
{
    std::lock_guard lock(reporterMutex);
    reporter = std::move(newReporter);
}

bool ShowHtmlHelp(const std::string& file, std::int32_t context, std::intptr_t ownerWindow)
{
    try {
        std::error_code ec;
        // The error_code overload keeps a failing status query from throwing; it simply counts as
        // a missing file.
        if (file.empty() || !std::filesystem::is_regular_file(file, ec))
            return false;
        const auto viewer = os::environmentVariable("KOVEX_HELP_VIEWER");
        if (!viewer || viewer->empty())
            return false;
        // The file is one quoted argument; ParamStr quoting cannot carry a double quote inside.
        if (file.find('"') != std::string::npos ||
            os::ShellExecute(ownerWindow, "open", *viewer, "\"" + file + "\" " + std::to_string(context), "",
                             os::ShowNormal) <= 32)
            reportError(ownerWindow);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace kv
