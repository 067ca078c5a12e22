#pragma once
// The object converter with an XML text in place of the variant array: the same names, nested
// converters and object creation rules (positions play no part). The text, without line breaks:
//   <?xml version="1.0" encoding="iso-8859-1"?><Instance TYPE="TVarResult">
//   <TVarResult TYPE ="TVarResult"><ERRORTYPE>16</ERRORTYPE>...</TVarResult></Instance>
// An object element is named after its class (top level), its property (nested object) or "Item" +
// the property (items of a TList property, inside an element named after the property with
// TYPE ="TLIST"). Properties appear in the converter's order, named in upper case; string lists are
// not written. Values are escaped once and read back once, so every text comes back as it was.
// A recordset (in an interface or a variant property) is written as its hex recordset text; a
// variant property's text is read back as a recordset when it is a whole hex recordset text.
// The bytes are ISO-8859-1, as the declaration says; a character outside Latin-1 is written as a
// character reference (&#8364;), which any XML reader turns back into the character.

#include "platform/convert/TConvertInfo.h"
#include "platform/xml/TXMLManager.h"

#include <memory>
#include <string>
#include <string_view>

namespace kv {

class TXMLConvertInfo : public TConvertInfo {
public:
    TXMLConvertInfo(const ClassInfo& classType, std::string_view keyProperty, std::vector<std::int32_t> positions,
                    std::vector<std::string> names);

    std::string RootName = "Instance";
    bool TypedRoot = true;

    // The whole text for the objects set with SetObjects (ISO-8859-1 bytes); the list is released
    // afterwards. An object or TList property without a nested converter raises EListError.
    std::string ToXML();
    void ToXML(std::string& text) { text = ToXML(); }
    // Parses a text (see TXMLManager::LoadXML for its errors).
    void LoadXML(std::string_view text);
    // The objects of the loaded document: every element below the root named exactly as the class,
    // in document order. nullptr when no document was loaded.
    std::shared_ptr<kv::ObjectList> ObjectList() override;

    virtual void WriteHeader(std::string& out);   // writes nothing
    virtual void WriteBody(std::string& out);

protected:
    std::unique_ptr<TAbstractConvertInfo> MakeNested(const ClassInfo& classType, std::string_view keyProperty,
                                                     std::vector<std::int32_t> positions,
                                                     std::vector<std::string> names) override;

private:
    TXMLConvertInfo* NestedFor(const std::string& propertyName) const noexcept;
    void WriteObject(std::string& out, std::string_view elementName, const PublishedObject& object) const;
    PublishedRef ReadObject(const pugi::xml_node& element);

    std::unique_ptr<TXMLManager> manager_;
};

} // namespace kv
