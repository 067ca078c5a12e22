#include "demo/dictionary/DictionaryFile.h"

#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/ConnectionString.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// The missing folders of `folder`, each made owner-only: they hold the installation's data.
void makeFolders(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error)) return;
    if (folder.has_parent_path() && folder.parent_path() != folder) makeFolders(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw Exception("No se pudo crear la carpeta " + folder.string() + ": " + std::strerror(errno));
}

// The temporary file, made here owner-only and fresh (never through a link or over a file someone
// else left), so the database is never readable by others, not even before it is renamed.
void createOwnerOnly(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw Exception("No se pudo crear el archivo " + file.string() + ": " + std::strerror(errno));
    ::close(fd);
}

} // namespace

void WriteDictionaryFile(const fs::path& target, const std::function<void(Connection&)>& build)
{
    if (target.filename().empty())
        throw Exception("Falta el nombre del archivo del diccionario: " + target.string());
    std::error_code error;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    makeFolders(folder);

    // Same folder as the target, so the rename cannot cross file systems.
    const fs::path temporary = folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()));
    removeQuietly(temporary);
    createOwnerOnly(temporary);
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
