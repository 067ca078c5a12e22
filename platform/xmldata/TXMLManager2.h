#pragma once
// The DOM side of a GetData request: a DOM implementation, the parser and the writer bound to it,
// and the current document, which the implementation owns.

#include "platform/xmldata/TDomImplementation.h"
#include "platform/xmldata/TDomToXmlWriter.h"
#include "platform/xmldata/TXmlToDomParser.h"

#include <string>
#include <string_view>

namespace kv {

class TXMLManager2 {
public:
    TXMLManager2() = default;
    TXMLManager2(const TXMLManager2&) = delete;
    TXMLManager2& operator=(const TXMLManager2&) = delete;

    // Parses `text` into a new current document and releases the one held before. EParserError
    // for a text the parser refuses; the previous document stays current then.
    void LoadXML(std::string_view text);
    bool HasDocument() const noexcept { return document_ != nullptr; }
    pugi::xml_document& Document();
    const pugi::xml_document& Document() const;
    // The current document as text, through the writer.
    std::string XML() const;
    const TDomImplementation& DomImplementation() const noexcept { return implementation_; }

private:
    TDomImplementation implementation_;
    TXmlToDomParser parser_{implementation_};
    TDomToXmlWriter writer_;
    pugi::xml_document* document_ = nullptr;
};

} // namespace kv
