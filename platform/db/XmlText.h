#pragma once
// The escaping of XML's three markup characters in element content, as the system's XML texts
// write and read them. Quotes are not escaped: the texts never go into attributes.

#include <string>
#include <string_view>

namespace kv {

// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;". Escaping twice escapes the ampersands again.
std::string XMLEscape(std::string_view text);

// "&lt;" -> "<", then "&gt;" -> ">", then "&amp;" -> "&", each over the whole text in turn. The
// order matters: "&amp;lt;" becomes "&lt;", not "<".
std::string XMLUnescape(std::string_view text);

} // namespace kv
