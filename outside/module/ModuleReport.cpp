/*
 * Turns the parsed line and the session answer into two views: key=value text for the report file
 * and captions with values for the window. Both take the arguments from ShownArguments, so a
 * masked password reaches neither. WriteReport puts the text in place through a temporary file and
 * a rename.
 */
#include "outside/module/ModuleReport.h"

#include "outside/module/ShownArguments.h"
#include "runtime/text/Text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace kv::module {

namespace {

void add(std::string& text, const std::string& key, std::string_view value)
{
    // Every value passes through text::singleLine, so a value with a line break cannot add a key
    // line of its own.
    text += key + "=" + text::singleLine(value) + "\n";
}

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "|" : "") + items[i];
    return out;
}

// The session server's "count: value|value|..." with one company a line.
std::string CompaniesShown(std::string companies)
{
    // Empty means the companies were never asked. Every bar becomes a line break: "2:
    // Norte|1|Sur|2" shows "2: Norte", "1", "Sur" and "2" on four lines.
    if (companies.empty()) return "(no se preguntaron)";
    std::replace(companies.begin(), companies.end(), '|', '\n');
    return companies;
}

} // namespace

std::string ReportText(const std::vector<std::string>& args, const std::string& workingFolder,
                       const std::optional<ModuleCommandLine>& line, const SessionAnswer& session)
{
    // The report is a file others may come to read: the arguments show as the window shows them.
    const std::vector<std::string> shown = ShownArguments(args);
    std::string text;
    for (std::size_t i = 0; i < shown.size(); ++i)
        add(text, "arg." + std::to_string(i + 1), shown[i]);
    add(text, "cwd", workingFolder);
    // With no layout the line's own keys are left out, and the report goes straight on to the
    // session.
    add(text, "layout", line ? std::to_string(line->layout) : "none");
    if (line) {
        add(text, "account", line->accountLetter);
        add(text, "user", line->user);
        add(text, "company", line->company);
        add(text, "process", std::to_string(line->processNumber));
        add(text, "item", line->item);
        add(text, "parameters", joined(line->parameters));
    }
    add(text, "session", session.live ? "live" : "none");
    add(text, "message", session.message);
    // Only presence is written, never the descriptor.
    add(text, "descriptor", session.descriptor ? "present" : "missing");
    add(text, "companies", session.companies);
    return text;
}

StandInFacts ModuleWindowFacts(const std::string& programFile, const std::vector<std::string>& args,
                               const std::optional<ModuleCommandLine>& line, const SessionAnswer& session)
{
    StandInFacts facts{programFile, "Programa de módulo", ShownArguments(args), {}};
    auto& found = facts.findings;
    if (line) {
        found.emplace_back("Forma de la línea", std::to_string(line->layout));
        found.emplace_back("Usuario", line->user);
        found.emplace_back("Empresa", line->company);
        found.emplace_back("Proceso", std::to_string(line->processNumber));
        // A blank item, such as the launcher's " ", shows as "(ninguno)".
        if (line->layout == 1) found.emplace_back("Ítem", text::trim(line->item).empty() ? "(ninguno)" : line->item);
        found.emplace_back("Parámetros", line->parameters.empty() ? "(ninguno)" : joined(line->parameters));
    } else {
        found.emplace_back("Forma de la línea", "ninguna de las dos de un programa de módulo");
    }
    found.emplace_back("Sesión", session.live ? "viva: el programa se unió a la sesión abierta" : "ninguna");
    // The same text is captioned Mensaje when live and Motivo otherwise.
    found.emplace_back(session.live ? "Mensaje" : "Motivo", session.message);
    if (session.live) found.emplace_back("Empresas del usuario", CompaniesShown(session.companies));
    return facts;
}

bool WriteReport(const std::filesystem::path& file, const std::string& text)
{
    // A fresh owner-only file of a name nobody can foresee (mkstemp): a file planted under a fixed
    // name would be written into and renamed into place still its planter's, who could read it.
    std::string temporary = file.string() + ".tmp.XXXXXX";
    // mkostemp replaces the six X's, creates the file for the owner only and opens it; O_CLOEXEC
    // keeps the descriptor out of any program started later.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = true;
    // Partial writes go on from where they stopped; an interrupted write is retried, and an error
    // or a zero-byte write stops the loop as a failure.
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    // A failed close also counts as a failed write.
    written = ::close(fd) == 0 && written;
    // On any failure the temporary file is removed and an existing report stays untouched.
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace kv::module
