#include "platform/xmldata/TXmlToDomParser.h"

#include "platform/xmldata/XmlWellFormedness.h"

#include <string>

namespace kv {

namespace {

// Blanks are kept, inside the root and beside it, and so are comments and processing instructions,
// so that a document written back reads as it was loaded. As a fragment, pugixml keeps text beside
// the root instead of dropping it (the first pass refuses any that is not blank).
constexpr unsigned kOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                              pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi |
                              pugi::parse_fragment;

void load(pugi::xml_document& document, std::string_view text, unsigned options)
{
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed)
        xmldata::refuse(std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset));
}

// First pass: references left as written, so that `&name;` can be told from `&amp;name;`.
void check(std::string_view text)
{
    xmldata::checkCharacters(text);
    pugi::xml_document raw;
    load(raw, text, kOptions & ~pugi::parse_escapes);
    xmldata::checkTopLevel(raw);
    xmldata::checkTree(raw, TXmlToDomParser::kMaxDepth);
}

} // namespace

pugi::xml_document& TXmlToDomParser::Parse(std::string_view text)
{
    if (text.size() > kMaxTextSize) xmldata::refuse("the text is longer than the limit");
    check(text);
    pugi::xml_document& document = implementation_.CreateDocument();
    try {
        load(document, text, kOptions);
    } catch (...) {
        implementation_.FreeDocument(document);
        throw;
    }
    return document;
}

} // namespace kv
