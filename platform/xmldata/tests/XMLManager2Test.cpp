#include "platform/xmldata/TXMLManager2.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(XMLManager2, ADocumentIsNeededBeforeReadingOrWriting)
{
    TXMLManager2 manager;
    EXPECT_FALSE(manager.HasDocument());
    EXPECT_THROW(manager.Document(), EInvalidOperation);
    EXPECT_THROW(manager.XML(), EInvalidOperation);
    EXPECT_THROW(manager.LoadXML("<r>"), EParserError);
    EXPECT_FALSE(manager.HasDocument());
    EXPECT_EQ(manager.DomImplementation().DocumentCount(), 0u);
}

// The implementation owns every document; the manager hands back the old one on each load, so
// many loads hold one document, not many.
TEST(XMLManager2, EachLoadReleasesThePreviousDocument)
{
    TXMLManager2 manager;
    for (int i = 0; i < 5; ++i) {
        manager.LoadXML("<r n=\"" + std::to_string(i) + "\"/>");
        EXPECT_EQ(manager.DomImplementation().DocumentCount(), 1u);
        EXPECT_EQ(manager.XML(), "<r n=\"" + std::to_string(i) + "\"></r>");
    }
}

} // namespace
} // namespace kv
