/*
 * Tests TXmlToDomParser. Parse either returns a pugixml document held by the given
 * TDomImplementation or throws EParserError, whose message starts with "Invalid XML: " and names
 * the rule broken. The tests cover malformed text, document type declarations and entities,
 * control characters and the depth and size limits. They also cover the forms well-formed requests
 * use and the decoding of references into the tree.
 */
#include "platform/xmldata/TXmlToDomParser.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Builds depth opening tags followed by as many closing tags, e.g. nested(2) is "<a><a></a></a>",
// to probe kMaxDepth exactly at and one past the limit.
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

// The error text names the rule, so the caller can tell what was wrong with the request.
std::string refusal(std::string_view text)
{
    // A fresh implementation per text makes the document count reflect this one parse only.
    TDomImplementation dom;
    TXmlToDomParser parser(dom);
    try {
        parser.Parse(text);
    } catch (const EParserError& e) {
        // A refused text must leave no document in the implementation.
        EXPECT_EQ(dom.DocumentCount(), 0u) << "a refused text leaves a document behind";
        return e.what();
    }
    // An accepted text returns this marker, so both find checks in expectRefused fail and print
    // the text.
    return "accepted";
}

struct Refused { std::string text; std::string says; };

void expectRefused(const std::vector<Refused>& cases)
{
    for (const Refused& c : cases) {
        const std::string said = refusal(c.text);
        // Each refusal must carry the common prefix and the fragment specific to its rule.
        EXPECT_NE(said.find("Invalid XML: "), std::string::npos) << c.text << " -> " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.text << " -> " << said;
    }
}

TEST(XmlToDomParser, RefusesTextsThatAreNotWellFormed)
{
    // The NUL case is built with an explicit length so the embedded \0 is kept, since a plain
    // literal would end there. The last case exceeds kMaxTextSize by the tags around the text.
    expectRefused({
        {"", "no root element"},
        {"   \n", "no root element"},
        {"solo texto", "text outside the root element"},
        {"<GetData><Filter></GetData>", "Start-end tags mismatch"},
        {"<GetData LogicalComponentName=Ventas/>", "attribute"},
        {"<GetData", "Error parsing"},
        {"<GetData/><GetData/>", "more than one root element"},
        {"<GetData/>basura", "text outside the root element"},
        {"<GetData/><![CDATA[x]]>", "markup outside the root element"},
        {" <?xml version=\"1.0\"?><GetData/>", "declaration is not at the start"},
        {"<GetData a=\"1\" a=\"2\"/>", "attribute appears twice on element 'GetData'"},
        {"<GetData a=\"x<y\"/>", "'<' inside an attribute value"},
        {"<GetData>Ventas & Compras</GetData>", "'&' that starts no reference"},
        {"<GetData>&#0;</GetData>", "character reference to no valid character"},
        {"<GetData>&#xD800;</GetData>", "character reference to no valid character"},
        {"<GetData>&#12a;</GetData>", "character reference to no valid character"},
        {std::string("<GetData>\x01</GetData>"), "control character"},
        {std::string("<GetData>\0</GetData>", 19), "control character"},
        {"<GetData/><!DOCTYPE GetData []>", "document type declaration out of place"},
        {"<!DOCTYPE GetData []><!DOCTYPE GetData []><GetData/>", "document type declaration out of place"},
        {nested(TXmlToDomParser::kMaxDepth + 1), "nest too deep"},
        {"<a>" + std::string(TXmlToDomParser::kMaxTextSize, 'x') + "</a>", "longer than the limit"},
    });
}

// No DTD is ever processed: declarations, external identifiers and the entities they would define
// are refused, whether the text is a plain entity, a nested expansion or an external file.
TEST(XmlToDomParser, RefusesDocumentTypeDeclarationsAndEntities)
{
    // Every form of declaration is refused with the same message: internal entities, nested
    // expansion, SYSTEM and PUBLIC identifiers, parameter entities and element declarations. An
    // undeclared named entity is refused naming the entity, even after an empty internal subset.
    expectRefused({
        {"<!DOCTYPE GetData [<!ENTITY e \"Ventas\">]><GetData>&e;</GetData>", "declarations or an external"},
        {"<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><r>&b;</r>", "declarations or an external"},
        {"<!DOCTYPE GetData SYSTEM \"file:///etc/passwd\"><GetData/>", "declarations or an external"},
        {"<!DOCTYPE GetData PUBLIC \"-//X//EN\" \"http://x/d.dtd\"><GetData/>", "declarations or an external"},
        {"<!DOCTYPE GetData [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><GetData/>", "declarations or an external"},
        {"<!DOCTYPE GetData [<!ELEMENT GetData ANY>]><GetData/>", "declarations or an external"},
        {"<GetData>&e;</GetData>", "the entity '&e;' is not accepted"},
        {"<GetData LogicalComponentName=\"&nbsp;\"/>", "the entity '&nbsp;' is not accepted"},
        {"<!DOCTYPE GetData []><GetData>&Ventas;</GetData>", "the entity '&Ventas;' is not accepted"},
    });
}

TEST(XmlToDomParser, AcceptsWhatWellFormedRequestsUse)
{
    // Accepted forms: an empty internal subset, even with blanks, and a DOCTYPE without a subset.
    // Also a declaration followed by a comment and a PI, the five predefined entities, decimal and
    // hex character references, and & or entity-like text inside CDATA and comments. Quotes of the
    // other kind may appear in attribute values, and nesting may be exactly kMaxDepth deep.
    const std::vector<std::string> accepted = {
        "<!DOCTYPE GetData []><GetData/>",
        "<!DOCTYPE GetData [ \n ]><GetData/>",
        "<!DOCTYPE GetData><GetData/>",
        "<?xml version=\"1.0\"?>\n<!-- c --><?pi x?>\n<GetData/>\n",
        "<GetData a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x20AC;\">&amp;&#10;</GetData>",
        "<GetData><![CDATA[&e; <x> &]]></GetData>",
        "<GetData><!-- &e; & --></GetData>",
        "<GetData a='\"' b=\"'\"/>",
        nested(TXmlToDomParser::kMaxDepth),
    };
    for (const std::string& text : accepted) {
        // A new implementation per text, so a successful parse must leave exactly one document.
        TDomImplementation dom;
        TXmlToDomParser parser(dom);
        EXPECT_NO_THROW(parser.Parse(text)) << text.substr(0, 60);
        EXPECT_EQ(dom.DocumentCount(), 1u);
    }
}

TEST(XmlToDomParser, DecodesReferencesIntoTheTree)
{
    TDomImplementation dom;
    TXmlToDomParser parser(dom);
    // Parse returns a reference to the stored document. &#x20AC; becomes the three UTF-8 bytes E2
    // 82 AC and &#241; the two bytes C3 B1.
    pugi::xml_document& document = parser.Parse("<r a=\"&lt;&#x20AC;\">x &amp; &#241;</r>");
    EXPECT_STREQ(document.document_element().attribute("a").value(), "<\xE2\x82\xAC");
    EXPECT_STREQ(document.document_element().child_value(), "x & \xC3\xB1");
}

} // namespace
} // namespace kv
