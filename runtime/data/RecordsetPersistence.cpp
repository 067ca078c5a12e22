// Saving and opening recordsets as bytes and files (the format is in RecordsetFormat.cpp).
#include "runtime/data/Recordset.h"

#include "runtime/data/RecordsetErrors.h"
#include "runtime/data/RecordsetFormat.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

namespace kv {

namespace {

std::string describeErrno() { return std::strerror(errno); }

// A file name beside `path` that no other writer picks: the name, ".tmp", and random digits.
std::filesystem::path temporaryBeside(const std::filesystem::path& path)
{
    // A random number in the name keeps two saves to the same path from sharing one temporary
    // file.
    std::random_device device;
    auto name = path.filename().string() + ".tmp" + std::to_string(device());
    return path.parent_path() / name;
}

} // namespace

std::string Recordset::SaveToBytes() const
{
    requireOpen();
    return data_detail::RecordsetFormat::save(*this);
}

void Recordset::SaveToFile(const std::filesystem::path& path) const
{
    // Serialising first means a closed recordset or a format failure throws before any file is
    // created.
    const std::string bytes = SaveToBytes();
    const auto temporary = temporaryBeside(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw EFCreateError("Cannot create file \"" + temporary.string() + "\". " + describeErrno());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing makes a buffered write error show in the stream state before the check.
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw EFCreateError("Cannot write file \"" + temporary.string() + "\".");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw EFCreateError("Cannot create file \"" + path.string() + "\". " + ec.message());
    }
}

void Recordset::LoadFromBytes(std::string_view bytes)
{
    // Loading needs a closed recordset; FromBytes and FromFile start from a fresh one made by
    // Create.
    requireClosed();
    data_detail::RecordsetFormat::load(*this, bytes);
}

void Recordset::LoadFromFile(const std::filesystem::path& path)
{
    requireClosed();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EFOpenError("Cannot open file \"" + path.string() + "\". " + describeErrno());
    // Reads the whole file into memory, since the format is parsed only from bytes.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw EFOpenError("Cannot read file \"" + path.string() + "\".");
    LoadFromBytes(bytes);
}

RecordsetRef Recordset::FromBytes(std::string_view bytes)
{
    auto rs = Create();
    // If loading throws, rs is released here and the caller gets only the exception.
    rs->LoadFromBytes(bytes);
    return rs;
}

bool Recordset::IsPersistedData(std::string_view bytes) noexcept
{
    // Checks only the four magic bytes, so true does not mean the version, length or CRC will pass
    // load.
    return bytes.starts_with(std::string_view(data_detail::RecordsetFormat::kMagic, 4));
}

RecordsetRef Recordset::FromFile(const std::filesystem::path& path)
{
    auto rs = Create();
    rs->LoadFromFile(path);
    return rs;
}

} // namespace kv
