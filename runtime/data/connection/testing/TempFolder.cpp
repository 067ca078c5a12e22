/*
 * Creates a uniquely named folder under the system temporary directory on construction and removes
 * it with everything inside on destruction, so each holder gets its own scratch space.
 */
#include "runtime/data/connection/testing/TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kv::testing {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
    // mkdtemp fills in the six X's in place, which is why the pattern is a mutable string.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace kv::testing
