#pragma once
// Writes a document back as XML text (UTF-8): no indentation, no declaration that the document
// does not hold, and an empty element as a start and an end tag, as the request template has it.

#include <pugixml.hpp>

#include <string>

namespace kv {

class TDomToXmlWriter {
public:
    std::string Write(const pugi::xml_document& document) const;
};

} // namespace kv
