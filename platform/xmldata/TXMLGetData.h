#pragma once
// One GetData request of the module programs: the root element GetData names the logical component
// that serves the data (LogicalComponentName, possibly followed by "\" and more) and whether the
// result is compressed (CompressResult); its Filter holds the Conditions. A new request holds the
// request template.

#include "platform/xmldata/TXMLManager2.h"

#include <memory>
#include <string>
#include <string_view>

namespace kv {

class TXMLGetData {
public:
    static constexpr std::string_view kTemplate =
        "<?xml version=\"1.0\"?><!DOCTYPE GetData []><GetData LogicalComponentName=\"\" "
        "CompressResult=\"\"><Filter><Conditions></Conditions></Filter></GetData>";

    TXMLGetData();
    virtual ~TXMLGetData() = default;

    // Replaces the request with the parsed `text`; EParserError keeps the request as it was.
    void LoadXML(std::string_view text);
    // The root element's attribute, empty when it has none.
    std::string LogicalComponentName();
    void SetCompressResult(std::string_view value);
    // The request as text.
    std::string XML();
    // Made on first use.
    TXMLManager2& Manager();

private:
    pugi::xml_node Root();

    std::unique_ptr<TXMLManager2> manager_;
};

} // namespace kv
