/*
 * Tests TXMLConvertInfo on TVarResult objects with TErrorItem stack errors. The tests cover the
 * exact written text, list items, round trips of escaped, Latin-1 and other texts, recordsets
 * carried as hex text in a variant property, the error for an object property with no nested
 * converter, and which elements reading takes. Each test builds a fresh ResultXml: its write hands
 * the objects over and returns the text, and its read loads a text and returns the objects.
 */
#include "platform/xml/TXMLConvertInfo.h"

#include "platform/db/TKvDB.h"
#include "platform/db/tests/RecordsetFixtures.h"
#include "platform/result/TVarResult.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The order here is the order of the elements in the written text, as the expected text of the
// first test shows.
const std::vector<std::string> kResultNames = {"ErrorType", "Component", "Method", "ErrorCode", "Title",
                                               "Message", "NativeMessage", "HelpName", "HelpContext",
                                               "Buttons", "EventType", "StackErrors", "ErrRecordset"};
// The item names, in the order of the elements inside each ItemSTACKERRORS element.
const std::vector<std::string> kItemNames = {"DetailBookMark", "ErrorCode", "ErrorType", "FieldName", "HelpContext",
                                             "HelpName", "MasterBookMark", "Message", "NativeMessage", "FieldInMaster"};
const std::string kDeclaration = R"(<?xml version="1.0" encoding="iso-8859-1"?>)";

struct ResultXml {
    TXMLConvertInfo top{TVarResult::staticClassInfo(), "", {}, kResultNames};
    // Registers the nested converter that writes and reads the StackErrors list of each result as
    // TErrorItem objects.
    ResultXml() { top.AddNested(TErrorItem::staticClassInfo(), kItemNames, "", "StackErrors", top, {}); }

    std::string write(std::vector<PublishedRef> objects)
    {
        top.SetObjects(std::move(objects));
        return top.ToXML();
    }
    std::shared_ptr<ObjectList> read(std::string_view text)
    {
        top.LoadXML(text);
        return top.ObjectList();
    }
};

std::shared_ptr<TVarResult> result(std::string message)
{
    auto r = std::make_shared<TVarResult>();
    r->ErrorType = 16;
    r->Message = std::move(message);
    return r;
}

TEST(XMLConvertInfo, WritesTheDeclarationTheTypedRootAndOneElementPerObject)
{
    ResultXml xml;
    // A result without stack errors gets no STACKERRORS element, and the default event type is
    // written as one blank.
    EXPECT_EQ(xml.write({result("a<b")}),
              kDeclaration +
                  R"(<Instance TYPE="TVarResult"><TVarResult TYPE ="TVarResult"><ERRORTYPE>16</ERRORTYPE>)"
                  "<COMPONENT></COMPONENT><METHOD></METHOD><ERRORCODE>0</ERRORCODE><TITLE></TITLE>"
                  "<MESSAGE>a&lt;b</MESSAGE><NATIVEMESSAGE></NATIVEMESSAGE><HELPNAME></HELPNAME>"
                  "<HELPCONTEXT>0</HELPCONTEXT><BUTTONS>0</BUTTONS><EVENTTYPE> </EVENTTYPE>"
                  "<ERRRECORDSET></ERRRECORDSET></TVarResult></Instance>");
    EXPECT_TRUE(xml.top.Objects().empty());   // released after writing
    // An empty list still writes the root with its TYPE attribute.
    EXPECT_EQ(xml.write({}), kDeclaration + R"(<Instance TYPE="TVarResult"></Instance>)");
    // Without the typed root, the TYPE attribute is left out and the root takes its name from
    // RootName.
    xml.top.TypedRoot = false;
    xml.top.RootName = "Lista";
    EXPECT_EQ(xml.write({}), kDeclaration + "<Lista></Lista>");
}

TEST(XMLConvertInfo, ListItemsAreElementsNamedItemAndThePropertyAndReadBack)
{
    ResultXml xml;
    auto r = result("principal");
    for (int code : {150, 158}) {
        auto item = std::make_shared<TErrorItem>();
        item->ErrorCode = code;
        item->FieldName = "Campo" + std::to_string(code);
        r->AddStackError(item);
    }
    const std::string text = xml.write({r, result("segundo")});
    EXPECT_NE(text.find(R"(<STACKERRORS TYPE ="TLIST"><ItemSTACKERRORS TYPE ="TErrorItem"><DETAILBOOKMARK>)"),
              std::string::npos);
    // find equals rfind only when the boundary between two items occurs at most once, so no third
    // item element follows the first result's two.
    EXPECT_EQ(text.find("</ItemSTACKERRORS><ItemSTACKERRORS"), text.rfind("</ItemSTACKERRORS><ItemSTACKERRORS"));

    auto back = xml.read(text);
    ASSERT_EQ(back->Count(), 2);
    auto first = std::static_pointer_cast<TVarResult>(back->Items[0]);
    EXPECT_EQ(first->ErrorType, 16);
    EXPECT_EQ(first->Message, "principal");
    // The blank event type survives because the manager keeps blank-only text when parsing.
    EXPECT_EQ(first->EventType, ' ');
    ASSERT_EQ(first->StackErrorCount(), 2);
    EXPECT_EQ(first->StackError(1).ErrorCode, 158);
    EXPECT_EQ(first->StackError(1).FieldName, "Campo158");
    // A result written without stack errors reads back with no list at all, not an empty one.
    EXPECT_EQ(std::static_pointer_cast<TVarResult>(back->Items[1])->StackErrors(), nullptr);
}

// The text is escaped once on writing and the parser resolves the entities once on reading, so a
// text that holds "&lt;" literally comes back as "&lt;", not as "<".
TEST(XMLConvertInfo, TextsComeBackExactlyAsTheyWere)
{
    // The cases cover a literal entity, markup characters, CR LF (CR travels as &#13;), a tab,
    // outer blanks and characters outside Latin-1. The last case is a character beyond the 16-bit
    // range, which goes through the surrogate pair join in contentText.
    const std::vector<std::string> texts = {"&lt;", "a<b>&c", "línea\r\notra", "tab\tfin", "  blancos  ", "€ y ñ",
                                            "𝄞"};
    for (const std::string& t : texts) {
        ResultXml xml;
        auto r = result(t);
        r->NativeMessage = t;
        auto back = xml.read(xml.write({r}));
        ASSERT_EQ(back->Count(), 1) << t;
        EXPECT_EQ(std::static_pointer_cast<TVarResult>(back->Items[0])->Message, t);
    }
    ResultXml xml;
    // The ampersand of the literal is escaped, so the entity text appears in the output as
    // &amp;lt;.
    EXPECT_NE(xml.write({result("&lt;")}).find("<MESSAGE>&amp;lt;</MESSAGE>"), std::string::npos);
}

TEST(XMLConvertInfo, TheBytesAreLatin1WithReferencesForOtherCharacters)
{
    ResultXml xml;
    const std::string text = xml.write({result("año €\x01")});
    EXPECT_NE(text.find("<MESSAGE>a\xF1o &#8364;</MESSAGE>"), std::string::npos);   // the control character is left out
    auto r = std::make_shared<TVarResult>();
    // A NUL event type must come back as NUL after a round trip.
    r->EventType = '\0';
    auto back = xml.read(xml.write({r}));
    EXPECT_EQ(std::static_pointer_cast<TVarResult>(back->Items[0])->EventType, '\0');
}

TEST(XMLConvertInfo, RecordsetsTravelAsHexRecordsetText)
{
    ResultXml xml;
    auto r = result("x");
    auto rs = Recordset::Create();
    rs->Fields().Append("Id", adInteger);
    rs->Open();
    rs->LoadRow({Variant(7)});
    r->ErrRecordset = Variant(ObjectRef(rs));
    const std::string text = xml.write({r});
    // Skips the 14 characters of <ERRRECORDSET> to reach the first hex digit.
    const auto start = text.find("<ERRRECORDSET>") + 14;
    const std::string hex = text.substr(start, text.find("</ERRRECORDSET>") - start);
    EXPECT_EQ(hex, TTalvoRecordset::RecordsetToHexText(*rs));
    EXPECT_FALSE(hex.empty());
}

// A recordset held by a variant property comes back as a recordset with the same fields and the
// same rows, each with its batch status and original values.
TEST(XMLConvertInfo, RecordsetInAVariantPropertyReadsBackAsARecordset)
{
    auto rs = testing::makeCustomersWithPendingChanges();
    const auto rows = testing::snapshot(*rs);
    ResultXml xml;
    auto r = result("con datos");
    r->ErrRecordset = Variant(ObjectRef(rs));
    auto back = xml.read(xml.write({r}));
    ASSERT_EQ(back->Count(), 1);
    RecordsetRef got = VarToRecordsetRef(std::static_pointer_cast<TVarResult>(back->Items[0])->ErrRecordset);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->Fields().Count(), rs->Fields().Count());
    for (int i = 0; i < rs->Fields().Count(); ++i) {
        const FieldDef& want = rs->Fields().Item(i).Definition();
        const FieldDef& have = got->Fields().Item(i).Definition();
        EXPECT_EQ(have.name, want.name);
        EXPECT_EQ(have.type, want.type) << want.name;
        EXPECT_EQ(have.definedSize, want.definedSize) << want.name;
        EXPECT_EQ(have.attributes, want.attributes) << want.name;
    }
    EXPECT_EQ(testing::snapshot(*got), rows);
}

// Only a whole hex recordset text turns into a recordset: other texts of a variant property, hex
// digits and a damaged recordset text among them, come back as the texts they were.
TEST(XMLConvertInfo, OtherTextsOfAVariantPropertyStayTexts)
{
    std::string damaged = TTalvoRecordset::RecordsetToHexText(*testing::makeCustomers());
    // Changes the last hex digit, '0' to '1' and anything else to '0', so the text is no longer a
    // valid recordset text.
    damaged.back() = damaged.back() == '0' ? '1' : '0';
    // Bare numbers, hex digits, the damaged text and free text with markup must all come back as
    // strings (VT_BSTR).
    for (const std::string& text : {std::string("16"), std::string("CAFE"), std::string("4B565253"), damaged,
                                    std::string("texto <libre>")}) {
        ResultXml xml;
        auto r = result("x");
        r->ErrRecordset = Variant(text);
        auto back = xml.read(xml.write({r}));
        ASSERT_EQ(back->Count(), 1) << text;
        const Variant value = std::static_pointer_cast<TVarResult>(back->Items[0])->ErrRecordset;
        EXPECT_EQ(value.type(), VT_BSTR) << text;
        EXPECT_EQ(VarToStr(value), text);
    }
}

TEST(XMLConvertInfo, AnObjectPropertyWithoutNestedConverterCannotBeWritten)
{
    TXMLConvertInfo bare(TVarResult::staticClassInfo(), "", {}, kResultNames);
    auto r = result("x");
    // An empty list is enough: the property holds an object, and this converter has no nested
    // converter for it.
    r->setStackErrors(std::make_shared<ObjectList>());
    bare.SetObjects({r});
    EXPECT_THROW(bare.ToXML(), EListError);
    // The object list is released even when writing fails.
    EXPECT_TRUE(bare.Objects().empty());
}

TEST(XMLConvertInfo, ReadingTakesOnlyElementsOfTheClassAndTheFirstChildOfEachName)
{
    ResultXml xml;
    EXPECT_EQ(xml.top.ObjectList(), nullptr);   // nothing loaded yet
    // Reading ignores <Other/> and the lower-case tvarresult, since only elements named exactly as
    // the class count. The UTF-8 declaration decodes año, and the unknown element does not stop
    // the read.
    auto back = xml.read(R"(<?xml version="1.0" encoding="UTF-8"?><Instance><Other/>)"
                         "<TVarResult><errortype>48</errortype><ErrorType>16</ErrorType><MESSAGE>año</MESSAGE>"
                         "<Unknown>x</Unknown></TVarResult><tvarresult><MESSAGE>no</MESSAGE></tvarresult></Instance>");
    ASSERT_EQ(back->Count(), 1);
    auto r = std::static_pointer_cast<TVarResult>(back->Items[0]);
    // The lower-case errortype element is matched, and the first element of a name wins, so 48 is
    // read and 16 is ignored.
    EXPECT_EQ(r->ErrorType, 48);
    EXPECT_EQ(r->Message, "año");
}

} // namespace
} // namespace kv
