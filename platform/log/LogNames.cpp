/*
 * Splits "/" paths into the part after the last slash, and swaps or adds the file name's
 * extension.
 */
#include "platform/log/LogNames.h"

namespace kv::logname {

std::string fileNamePart(std::string_view path)
{
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string changeExtension(std::string_view path, std::string_view extension)
{
    auto slash = path.rfind('/');
    auto nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    auto dot = path.rfind('.');
    // A dot in a folder name is not an extension, so "/a.b/c" gives "/a.b/c.log".
    if (dot == std::string_view::npos || dot < nameStart)
        dot = path.size();
    return std::string(path.substr(0, dot)).append(extension);
}

} // namespace kv::logname
