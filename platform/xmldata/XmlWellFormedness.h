#pragma once
// The well-formedness rules pugixml does not enforce by itself, checked on a document parsed with
// escapes left as written. Private to this folder.

#include <pugixml.hpp>

#include <string_view>

namespace kv::xmldata {

[[noreturn]] void refuse(std::string_view why);

// Control characters other than tab, LF and CR never appear in XML, not even escaped as text.
void checkCharacters(std::string_view text);

// One root element; only blanks, comments, processing instructions, the declaration (first) and
// one document type declaration (before the root, with no declarations of its own) beside it.
void checkTopLevel(const pugi::xml_document& raw);

// Under the root: no element deeper than maxDepth, no attribute twice on an element, no `<` in an
// attribute value and no `&` that is not one of the predefined entities or a character reference.
void checkTree(pugi::xml_document& raw, int maxDepth);

} // namespace kv::xmldata
