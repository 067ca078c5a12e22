#pragma once
// Parses XML text into a new document of a DOM implementation. Stricter than pugixml alone: a text
// that is not well-formed XML raises EParserError, and so does anything that would need DTD
// processing (a document type declaration with declarations or an external identifier, an entity
// other than the five predefined ones). Text is UTF-8 whatever its declaration names: requests
// arrive as wide text and were decoded before they got here.

#include "platform/xmldata/TDomImplementation.h"

#include <string_view>

namespace kv {

class TXmlToDomParser {
public:
    static constexpr int kMaxDepth = 256;
    static constexpr std::size_t kMaxTextSize = 16 * 1024 * 1024;

    explicit TXmlToDomParser(TDomImplementation& implementation) : implementation_(implementation) {}

    // The document belongs to the implementation; on an error none is left behind.
    pugi::xml_document& Parse(std::string_view text);

private:
    TDomImplementation& implementation_;
};

} // namespace kv
