#include "outside/sibling/SiblingStandIns.h"

#include "outside/module/ShownArguments.h"
#include "runtime/text/Text.h"

#include <filesystem>

namespace kv::sibling {

namespace {

// The indicator configuration tool gets the user's password, encrypted for the dashboard service,
// as its fifth argument.
const std::vector<SiblingStandIn>& Siblings()
{
    // Built once on first use. SiblingNamed can hand out references into it because it lasts for
    // the rest of the program. Places count from 1, so {5} is the fifth argument.
    static const std::vector<SiblingStandIn> siblings = {
        {"kvadministrador", "Administrador", {}},
        {"kvtablero-cliente", "Tablero de Control (cliente)", {}},
        {"kvtablero-admin", "Tablero de Control (administrador)", {}},
        {"kvtablero-visor", "Tablero de Control (visor)", {}},
        {"kvtablero-config", "Tablero de Control (configuración de Mis Indicadores)", {5}},
        {"kvlive", "Brumo Live", {}},
        {"kvautomatizador-listados", "Automatizador de Listados", {}},
        {"kvautomatizador-transferencias", "Automatizador de Transferencias", {}},
    };
    return siblings;
}

// The file name of a path written with either separator.
std::string FileName(std::string_view programFile)
{
    // Both separators are accepted, so "C:\Kovex\Sistema\kvtablero-visor" also gives
    // "kvtablero-visor".
    const auto at = programFile.find_last_of("/\\");
    return std::string(at == std::string_view::npos ? programFile : programFile.substr(at + 1));
}

} // namespace

const SiblingStandIn& SiblingNamed(std::string_view programFile)
{
    static const SiblingStandIn unknown{"", "Programa de la suite (nombre desconocido)", {}};
    // "/srv/Sistema/KVTABLERO-CLIENTE.Exe" becomes "KVTABLERO-CLIENTE", which matches
    // "kvtablero-cliente" ignoring case.
    const std::string name = std::filesystem::path(FileName(programFile)).replace_extension().string();
    for (const SiblingStandIn& sibling : Siblings())
        if (text::asciiEqualsIgnoreCase(sibling.name, name)) return sibling;
    return unknown;
}

module::StandInFacts SiblingWindowFacts(std::string_view programFile, const std::vector<std::string>& args)
{
    const SiblingStandIn& sibling = SiblingNamed(programFile);
    // The file name keeps its extension, as started; only the lookup drops it.
    return {FileName(programFile), std::string(sibling.standsFor),
            module::ShownArguments(args, sibling.passwordPlaces), {}};
}

std::string SiblingReportText(const module::StandInFacts& facts)
{
    std::string text = "program=" + text::singleLine(facts.programFile) + "\n";
    text += "stands-for=" + text::singleLine(facts.standsFor) + "\n";
    for (std::size_t i = 0; i < facts.arguments.size(); ++i)
        text += "arg." + std::to_string(i + 1) + "=" + text::singleLine(facts.arguments[i]) + "\n";
    return text;
}

} // namespace kv::sibling
