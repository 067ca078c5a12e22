/*
 * Test helpers for file tests: an object whose lifetime bounds a scratch directory, and two
 * functions that read and write a file's bytes unchanged in binary mode. Tests build paths inside
 * it with operator/ and leave the cleanup to the destructor, which ignores any error so it never
 * throws.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace kv::testfs {

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp rewrites the trailing six X characters in place, so the pattern has to be a
        // writable string, which data() gives.
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-ini-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace kv::testfs
