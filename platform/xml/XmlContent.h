#pragma once
// Element content of the XML object format, written as ISO-8859-1 bytes. Private to platform/xml.

#include <string>
#include <string_view>

namespace kv::xml_detail {

// `utf8` escaped once (&, <, >) and encoded as ISO-8859-1 bytes: a character outside Latin-1 becomes
// a character reference, CR becomes "&#13;" (so no reader folds it into a line feed), and control
// characters XML cannot hold (NUL and the other C0 controls but tab and line feed) are left out.
std::string contentText(std::string_view utf8);

// A name (ASCII in practice) as ISO-8859-1 bytes.
std::string nameText(std::string_view utf8);

} // namespace kv::xml_detail
