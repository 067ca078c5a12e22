/*
 * Typed tests that run every check on both TXMLGetData and TXMLGetDataPage. They reach the
 * underlying pugixml document through each request's Manager(). A fresh request must equal the
 * template byte for byte. LogicalComponentName must be read from the root with references decoded,
 * and SetCompressResult must write an escaped root attribute. Loaded text must come back out
 * unchanged, a failed load must keep the previous document, and the DOM implementation must hold
 * one document however many loads are done.
 */
#include "platform/xmldata/TXMLGetData.h"
#include "platform/xmldata/TXMLGetDataPage.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Both requests behave alike; every test runs on each.
template <class Request>
class GetDataRequest : public ::testing::Test {};
using RequestTypes = ::testing::Types<TXMLGetData, TXMLGetDataPage>;
// Instantiates each TYPED_TEST once per type in RequestTypes, with TypeParam naming the request
// class.
TYPED_TEST_SUITE(GetDataRequest, RequestTypes);

// Spelled out here rather than taken from TXMLGetData::kTemplate, so the first test also catches a
// change to that constant itself.
const std::string kTemplateBytes =
    R"(<?xml version="1.0"?><!DOCTYPE GetData []><GetData LogicalComponentName="" CompressResult="">)"
    R"(<Filter><Conditions></Conditions></Filter></GetData>)";

TYPED_TEST(GetDataRequest, ANewRequestIsTheTemplateByteForByte)
{
    EXPECT_EQ(TXMLGetData::kTemplate, kTemplateBytes);
    TypeParam request;
    // XML() must keep the empty internal subset of the DOCTYPE and both empty attributes exactly
    // as the template has them.
    EXPECT_EQ(request.XML(), kTemplateBytes);
    EXPECT_EQ(request.LogicalComponentName(), "");
    pugi::xml_node root = request.Manager().Document().document_element();
    EXPECT_STREQ(root.name(), "GetData");
    EXPECT_TRUE(root.child("Filter").child("Conditions"));
}

// The attribute is read as the document holds it, "\" and what follows included, references
// decoded; a root without it reads empty.
TYPED_TEST(GetDataRequest, ReadsTheLogicalComponentNameOfTheRoot)
{
    struct Case { std::string text; std::string name; };
    // The backslash stays a literal character, and "A&amp;B &#65;&#x42; &lt;x&gt;" decodes to "A&B
    // AB <x>". UTF-8 bytes pass through untouched and a missing attribute reads empty. The root's
    // name is not checked, so <Otro> still yields "X".
    const std::vector<Case> cases = {
        {R"(<GetData LogicalComponentName="Ventas.Pedidos" CompressResult="1"/>)", "Ventas.Pedidos"},
        {R"(<GetData LogicalComponentName="Compras\Servidor2"/>)", "Compras\\Servidor2"},
        {R"(<GetData LogicalComponentName="A&amp;B &#65;&#x42; &lt;x&gt;"/>)", "A&B AB <x>"},
        {"<GetData LogicalComponentName='A\xC3\xB1o'/>", "A\xC3\xB1o"},
        {R"(<GetData CompressResult="0"/>)", ""},
        {R"(<Otro LogicalComponentName="X"/>)", "X"},
    };
    // One request is reused for every case, so each LoadXML must fully replace what the previous
    // case loaded.
    TypeParam request;
    for (const Case& c : cases) {
        request.LoadXML(c.text);
        EXPECT_EQ(request.LogicalComponentName(), c.name) << c.text;
    }
}

TYPED_TEST(GetDataRequest, SetCompressResultWritesTheRootAttribute)
{
    struct Case { std::string text; std::string value; std::string written; };
    // Cases: an existing attribute is overwritten in place, and a missing one is appended after
    // the existing attributes. The value is escaped, so a"b<c&d is written as a&quot;b&lt;c&amp;d.
    const std::vector<Case> cases = {
        {kTemplateBytes, "1",
         R"(<?xml version="1.0"?><!DOCTYPE GetData []><GetData LogicalComponentName="" CompressResult="1">)"
         R"(<Filter><Conditions></Conditions></Filter></GetData>)"},
        {R"(<GetData CompressResult="1"></GetData>)", "", R"(<GetData CompressResult=""></GetData>)"},
        {R"(<GetData LogicalComponentName="X"></GetData>)", "0",
         R"(<GetData LogicalComponentName="X" CompressResult="0"></GetData>)"},
        {R"(<GetData></GetData>)", R"(a"b<c&d)", R"(<GetData CompressResult="a&quot;b&lt;c&amp;d"></GetData>)"},
    };
    for (const Case& c : cases) {
        TypeParam request;
        request.LoadXML(c.text);
        request.SetCompressResult(c.value);
        EXPECT_EQ(request.XML(), c.written) << c.text;
        // Reloading the written text and reading the parsed attribute checks that the escaped form
        // decodes back to exactly the value that was set.
        request.LoadXML(request.XML());
        EXPECT_STREQ(request.Manager().Document().document_element().attribute("CompressResult").value(),
                     c.value.c_str());
    }
}

// What a module program sends comes back out unchanged: blanks, comments, instructions, CDATA.
TYPED_TEST(GetDataRequest, WritesBackWhatItLoaded)
{
    // Covers an encoding declaration, newlines and indentation, comments, a processing
    // instruction, CDATA, escapes such as &lt; and &amp;, and raw UTF-8. Each text must be
    // serialized back identically, so escapes are kept as written rather than re-encoded.
    const std::vector<std::string> texts = {
        kTemplateBytes,
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE GetData>\n"
        "<GetData LogicalComponentName=\"Stock\\B\" CompressResult=\"1\">\n"
        "  <Filter>\n    <Conditions><Condition Field=\"Fecha\" Op=\"&lt;=\">2024-01-01</Condition>"
        "</Conditions>\n  </Filter>\n</GetData>",
        "<!-- pedido --><GetData LogicalComponentName=\"P\"><?hint rapido?><Filter><Conditions>"
        "<![CDATA[a & b <c>]]></Conditions></Filter></GetData>",
        "<GetData LogicalComponentName=\"A&amp;B\"><Filter><Conditions>x &lt; y \xE2\x82\xAC</Conditions></Filter></GetData>",
    };
    for (const std::string& text : texts) {
        TypeParam request;
        request.LoadXML(text);
        EXPECT_EQ(request.XML(), text);
    }
}

TYPED_TEST(GetDataRequest, ABadTextLeavesTheRequestAsItWas)
{
    TypeParam request;
    request.LoadXML(R"(<GetData LogicalComponentName="Ventas"/>)");
    // An unclosed root, an empty text and a DOCTYPE declaring an entity are all refused, and after
    // each one the name read is still "Ventas".
    for (const char* bad : {"<GetData LogicalComponentName=\"X\">", "", "<!DOCTYPE GetData [<!ENTITY e \"X\">]><GetData/>"}) {
        EXPECT_THROW(request.LoadXML(bad), EParserError) << bad;
        EXPECT_EQ(request.LogicalComponentName(), "Ventas");
    }
}

TYPED_TEST(GetDataRequest, LoadingAnotherDocumentFreesTheFirst)
{
    TypeParam request;
    const TDomImplementation& dom = request.Manager().DomImplementation();
    // A new request already holds one document, the parsed template.
    EXPECT_EQ(dom.DocumentCount(), 1u);
    request.LoadXML(R"(<GetData LogicalComponentName="A"/>)");
    request.LoadXML(R"(<GetData LogicalComponentName="B"/>)");
    // A failed parse must neither add a document nor drop the current one: the count stays 1 and
    // "B" is still read.
    EXPECT_THROW(request.LoadXML("<GetData"), EParserError);
    EXPECT_EQ(dom.DocumentCount(), 1u);
    EXPECT_EQ(request.LogicalComponentName(), "B");
}

} // namespace
} // namespace kv
