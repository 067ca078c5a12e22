/*
 * Serialises a pugixml document into a string by collecting the chunks pugixml hands to a writer.
 */
#include "platform/xmldata/TDomToXmlWriter.h"

namespace kv {

namespace {

class StringWriter : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& text) : text_(text) {}
    void write(const void* data, size_t size) override { text_.append(static_cast<const char*>(data), size); }

private:
    std::string& text_;
};

} // namespace

std::string TDomToXmlWriter::Write(const pugi::xml_document& document) const
{
    std::string text;
    StringWriter writer(text);
    // format_no_declaration only stops pugixml from adding a declaration; a declaration node the
    // document holds is still written.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags,
                  pugi::encoding_utf8);
    return text;
}

} // namespace kv
