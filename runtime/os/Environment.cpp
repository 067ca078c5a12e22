/*
 * Reads environment variables through one guarded getenv and expands %NAME% references in text.
 * kovexRoot treats an empty KOVEX_ROOT the same as an unset one.
 */
#include "runtime/os/Os.h"

#include <cstdlib>

namespace kv::os {

std::optional<std::filesystem::path> kovexRoot()
{
    auto root = environmentVariable("KOVEX_ROOT");
    if (!root || root->empty())
        return std::nullopt;
    return std::filesystem::path(*root);
}

std::optional<std::string> environmentVariable(std::string_view name)
{
    // A name with "=" or NUL can never be set; getenv would answer for a shorter name.
    if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos)
        return std::nullopt;
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::string expandEnvironment(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t open = text.find('%', pos);
        // close is npos both when no '%' is left and when the last '%' has no partner; either way
        // the rest is copied unchanged.
        std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            result.append(text.substr(pos));
            break;
        }
        result.append(text.substr(pos, open - pos));
        std::string_view name = text.substr(open + 1, close - open - 1);
        // Examples: "a%%b" keeps "%%"; "%HOME%/x" becomes the value of HOME followed by "/x"; an
        // unset "%NOPE%" expands to nothing.
        if (name.empty())
            result.append("%%");
        else if (auto value = environmentVariable(name))
            result.append(*value);
        pos = close + 1;
    }
    return result;
}

} // namespace kv::os
