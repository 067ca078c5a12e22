#include "demo/dictionary/DictionaryFile.h"

#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/ConnectionString.h"

#include <unistd.h>

#include <system_error>

namespace kv::demo {

namespace fs = std::filesystem;

namespace {

void removeQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
    fs::remove(fs::path(path.string() + "-journal"), ignored);
}

} // namespace

void WriteDictionaryFile(const fs::path& target, const std::function<void(Connection&)>& build)
{
    if (target.filename().empty())
        throw Exception("Falta el nombre del archivo del diccionario: " + target.string());
    std::error_code error;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::create_directories(folder, error);
    if (error)
        throw Exception("No se pudo crear la carpeta " + folder.string() + ": " + error.message());

    // Same folder as the target, so the rename cannot cross file systems.
    const fs::path temporary = folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()));
    removeQuietly(temporary);
    try {
        Connection connection(DatabaseType::SQLITE, "Data Source=" + ConnectionString::quoteValue(temporary.string()));
        connection.Open();
        build(connection);
        connection.Close();
    } catch (...) {
        removeQuietly(temporary);
        throw;
    }
    fs::rename(temporary, target, error);
    if (error) {
        removeQuietly(temporary);
        throw Exception("No se pudo dejar el diccionario en " + target.string() + ": " + error.message());
    }
}

} // namespace kv::demo
