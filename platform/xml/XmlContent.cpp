/*
 * Turns UTF-8 text into escaped ISO-8859-1 element content and names for the XML object format.
 */
#include "platform/xml/XmlContent.h"

#include "platform/db/XmlText.h"
#include "runtime/text/Text.h"

namespace kv::xml_detail {

std::string contentText(std::string_view utf8)
{
    const std::u16string wide = text::utf8ToUtf16(XMLEscape(utf8));
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // A high and low surrogate pair is joined into one code point: D834 DD1E gives 0x1D11E,
        // which is written as &#119070;.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        if (c == '\r') out += "&#13;";
        else if (c < 0x20 && c != '\t' && c != '\n') continue;
        else if (c <= 0xFF) out += static_cast<char>(c);
        else out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
    }
    return out;
}

std::string nameText(std::string_view utf8)
{
    return text::utf8ToLatin1(utf8);
}

} // namespace kv::xml_detail
