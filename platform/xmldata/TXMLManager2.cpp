/*
 * Keeps one current document inside its own implementation and swaps it only after a new text
 * parses.
 */
#include "platform/xmldata/TXMLManager2.h"

#include "runtime/core/Exceptions.h"

namespace kv {

void TXMLManager2::LoadXML(std::string_view text)
{
    pugi::xml_document& parsed = parser_.Parse(text);
    // Because parsing comes first, a refused text throws before the old document is freed. For a
    // moment both documents live in the implementation.
    if (document_) implementation_.FreeDocument(*document_);
    document_ = &parsed;
}

pugi::xml_document& TXMLManager2::Document()
{
    if (!document_) throw EInvalidOperation("No XML document has been loaded");
    return *document_;
}

const pugi::xml_document& TXMLManager2::Document() const
{
    if (!document_) throw EInvalidOperation("No XML document has been loaded");
    return *document_;
}

std::string TXMLManager2::XML() const
{
    return writer_.Write(Document());
}

} // namespace kv
