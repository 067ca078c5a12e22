#pragma once
// The parsed XML document of the object format. Parsing never processes a document type declaration
// or an external entity (a text with a DOCTYPE is refused), and refuses elements nested deeper than
// kMaxDepth, so a hostile text cannot exhaust the reader.

#include <pugixml.hpp>

#include <memory>
#include <string_view>

namespace kv {

class TXMLManager {
public:
    static constexpr int kMaxDepth = 256;

    // Parses `text` (8-bit, in the encoding its declaration names: ISO-8859-1 for the texts this
    // system writes, UTF-8 when it names none) into a new document, replacing the previous one.
    // EParserError for a text that is not well-formed XML, holds a DOCTYPE or nests too deep; the
    // previous document is kept then.
    void LoadXML(std::string_view text);
    bool HasDocument() const noexcept { return document_ != nullptr; }
    const pugi::xml_document& Document() const;

private:
    std::unique_ptr<pugi::xml_document> document_;
};

} // namespace kv
