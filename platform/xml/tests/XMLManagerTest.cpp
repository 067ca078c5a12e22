/*
 * Tests that TXMLManager refuses malformed, DOCTYPE-bearing and over-deep texts without losing its
 * document. It also tests that the manager decodes by the declared encoding and needs a document
 * before Document().
 */
#include "platform/xml/TXMLManager.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Builds depth nested <a> elements; 2 gives <a><a></a></a>.
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

TEST(XMLManager, RefusesBadTextsAndKeepsThePreviousDocument)
{
    TXMLManager manager;
    manager.LoadXML("<Instance><x>1</x></Instance>");
    // The bad texts are an unclosed element, empty text, text without markup, an internal subset
    // with an entity, an external identifier, and one level too deep.
    const std::vector<std::string> bad = {
        "<Instance><x></Instance>",
        "",
        "texto",
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>",
        "<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>",
        nested(TXMLManager::kMaxDepth + 1),
    };
    for (const std::string& text : bad) {
        EXPECT_THROW(manager.LoadXML(text), EParserError) << text.substr(0, 60);
        EXPECT_STREQ(manager.Document().document_element().name(), "Instance");
    }
    // Exactly kMaxDepth levels is still accepted.
    EXPECT_NO_THROW(manager.LoadXML(nested(TXMLManager::kMaxDepth)));
}

TEST(XMLManager, ReadsTheEncodingTheDeclarationNames)
{
    TXMLManager manager;
    // Byte 0xF1 under ISO-8859-1 must read back as the same character that UTF-8 ñ gives.
    manager.LoadXML("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><r>a\xF1o</r>");
    EXPECT_STREQ(manager.Document().document_element().child_value(), "año");
    manager.LoadXML("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>año</r>");
    EXPECT_STREQ(manager.Document().document_element().child_value(), "año");
}

TEST(XMLManager, ADocumentIsNeededBeforeReading)
{
    TXMLManager manager;
    EXPECT_FALSE(manager.HasDocument());
    EXPECT_THROW(manager.Document(), EInvalidOperation);
}

} // namespace
} // namespace kv
