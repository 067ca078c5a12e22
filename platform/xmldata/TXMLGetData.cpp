/*
 * Reads and edits a GetData request through a TXMLManager2 made on first use, starting from
 * kTemplate.
 */
#include "platform/xmldata/TXMLGetData.h"

namespace kv {

TXMLGetData::TXMLGetData()
{
    // The template's <!DOCTYPE GetData []> has an empty subset, which is a form the strict parser
    // accepts.
    LoadXML(kTemplate);
}

void TXMLGetData::LoadXML(std::string_view text)
{
    Manager().LoadXML(text);
}

std::string TXMLGetData::LogicalComponentName()
{
    return Root().attribute("LogicalComponentName").value();
}

void TXMLGetData::SetCompressResult(std::string_view value)
{
    pugi::xml_node root = Root();
    pugi::xml_attribute attribute = root.attribute("CompressResult");
    // Adds the attribute when a loaded text lacks it.
    if (!attribute) attribute = root.append_attribute("CompressResult");
    attribute.set_value(value.data(), value.size());
}

std::string TXMLGetData::XML()
{
    return Manager().XML();
}

TXMLManager2& TXMLGetData::Manager()
{
    if (!manager_) manager_ = std::make_unique<TXMLManager2>();
    return *manager_;
}

pugi::xml_node TXMLGetData::Root()
{
    return Manager().Document().document_element();
}

} // namespace kv
