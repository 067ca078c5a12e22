#include "outside/help/HelpViewerFacts.h"

#include "runtime/text/Text.h"

#include <filesystem>

namespace kv::help {

namespace {

constexpr const char* ProgramFile = "kvayuda";
constexpr const char* StandsFor = "Visor de ayuda";

std::string Argument(const std::vector<std::string>& args, std::size_t at)
{
    return at < args.size() ? args[at] : std::string();
}

// The topic in words: context 0 (or none) opens the file at its start.
std::string Topic(const std::string& context)
{
    // A command line with only the file gives an empty context, which is read the same as "0".
    if (context.empty() || context == "0") return "Inicio del archivo (contenido)";
    return "Tópico de contexto " + context;
}

std::string FileState(const std::string& file)
{
    if (file.empty()) return "No se indicó un archivo de ayuda.";
    // The error_code overloads keep a failed check from throwing, so an unreadable path reads as a
    // missing file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return "El archivo no existe.";
    return "El archivo existe (" + std::to_string(std::filesystem::file_size(file, error)) + " bytes).";
}

} // namespace

module::StandInFacts HelpViewerFacts(const std::vector<std::string>& args)
{
    const std::string file = Argument(args, 0);
    return {ProgramFile,
            StandsFor,
            args,
            {{"Archivo de ayuda", file.empty() ? "(ninguno)" : file},
             {"Tópico", Topic(Argument(args, 1))},
             {"Estado", FileState(file)}}};
}

std::string HelpViewerReport(const std::vector<std::string>& args)
{
    // Each value is put on one line so the report keeps exactly one "key=value" per line.
    return "file=" + text::singleLine(Argument(args, 0)) + "\ncontext=" + text::singleLine(Argument(args, 1)) + "\n";
}

} // namespace kv::help
