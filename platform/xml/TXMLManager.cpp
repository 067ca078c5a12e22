/*
 * Parses the object format's XML into a pugixml document held by TXMLManager. It refuses a
 * DOCTYPE, a text with no root element, or nesting deeper than kMaxDepth. Every check runs on a
 * local document, and document_ changes only after all of them pass.
 */
#include "platform/xml/TXMLManager.h"

#include "runtime/core/Exceptions.h"
#include "runtime/delphi/Delphi.h"

#include <algorithm>

namespace kv {

namespace {

[[noreturn]] void refuse(std::string_view why)
{
    throw EParserError(Format("Invalid XML: %s", {why}));
}

// The depth of the deepest node, walked without recursion.
int depthOf(const pugi::xml_node& root)
{
    int depth = 0, deepest = 0;
    pugi::xml_node node = root.first_child();
    while (node) {
        // For <a><b/></a> below the document, a sets deepest to 1 and b sets it to 2. The climb
        // then reaches the document and stops, so the result is 2. Text nodes count as levels too.
        deepest = std::max(deepest, depth + 1);
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node && !node.next_sibling() && node != root) {
            node = node.parent();
            --depth;
        }
        if (!node || node == root) break;
        node = node.next_sibling();
    }
    return deepest;
}

} // namespace

void TXMLManager::LoadXML(std::string_view text)
{
    auto document = std::make_unique<pugi::xml_document>();
    // Blank-only text is data here (an event type of one blank).
    const unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata;
    pugi::xml_parse_result parsed = document->load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
    if (!parsed)
        refuse(Format("%s at offset %d", {parsed.description(), static_cast<std::int64_t>(parsed.offset)}));
    // parse_doctype keeps a DOCTYPE as a node, which lets this loop see it and refuse it.
    for (pugi::xml_node node : document->children())
        if (node.type() == pugi::node_doctype) refuse("a document type declaration is not accepted");
    if (!document->document_element()) refuse("no root element");
    if (depthOf(*document) > kMaxDepth) refuse("elements nest too deep");
    document_ = std::move(document);
}

const pugi::xml_document& TXMLManager::Document() const
{
    if (!document_) throw EInvalidOperation("No XML document has been loaded");
    return *document_;
}

} // namespace kv
