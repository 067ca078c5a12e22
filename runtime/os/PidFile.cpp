#include "runtime/os/PidFile.h"

#include "runtime/core/Exceptions.h"

#include <unistd.h>

#include <fstream>
#include <string>

namespace kv::os {

PidFile::PidFile(std::filesystem::path path) : path_(std::move(path))
{
    if (path_.empty()) return;
    const std::filesystem::path temporary = path_.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << ::getpid() << '\n';
        if (!out.flush()) throw EOSError("No se pudo escribir el archivo de proceso " + path_.string());
    }
    std::error_code error;
    std::filesystem::rename(temporary, path_, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw EOSError("No se pudo escribir el archivo de proceso " + path_.string());
    }
}

PidFile::~PidFile()
{
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove(path_, error);
}

} // namespace kv::os
