/*
 * Makes a uniquely named directory under the system temporary directory with mkdtemp, which fills
 * in the XXXXXX pattern in place. The directory and its contents are removed on destruction, and
 * errors are swallowed so the destructor never throws. Copying is disabled so only one owner
 * removes it.
 */
#pragma once
// A fresh temporary folder for one test, removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kv::testing {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-result-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace kv::testing
