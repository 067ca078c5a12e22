/*
 * Tests that shortcut item collections are written to and read from a value stream. The helpers
 * `fill` and `contents` convert between plain `Item` values and a `TShortcutItems` collection, and
 * `bytes` builds expected streams from hexadecimal text. The tests cover exact output bytes, round
 * trips, Windows-1252 captions, which fields each version string carries, when the collection is
 * stored at all, and replacement on read. They also check that malformed input raises `EReadError`
 * while leaving the collection as it was.
 */
#include "uikit/ShortcutItemStream.h"

#include "uikit/ShortcutItems.h"
#include "uikit/VclValueStream.h"

#include "runtime/core/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace kv::uikit {
namespace {

// Holds the four stored fields of an item. The defaulted equality compares all of them, so
// `EXPECT_EQ` on vectors catches a change in any field. The defaults, Data 0 and Enabled true, are
// the values the reader leaves for fields a version lacks.
struct Item {
    QString caption;
    std::int32_t imageIndex = 0;
    std::int32_t data = 0;
    bool enabled = true;
    bool operator==(const Item&) const = default;
};

// Lets gtest print mismatched items. The caption is printed as UTF-8 through `toStdString`.
std::ostream& operator<<(std::ostream& out, const Item& item)
{
    return out << '{' << item.caption.toStdString() << ", " << item.imageIndex << ", " << item.data << ", "
               << item.enabled << '}';
}

// Appends after any items already present, in the order given; it does not clear the collection
// first.
void fill(TShortcutItems& items, const std::vector<Item>& contents)
{
    for (const Item& c : contents) {
        TShortcutItem* item = items.Add();
        item->setCaption(c.caption);
        item->setImageIndex(c.imageIndex);
        item->Data = c.data;
        item->Enabled = c.enabled;
    }
}

// Reads the items back in index order, so comparisons also check ordering.
std::vector<Item> contents(const TShortcutItems& items)
{
    std::vector<Item> out;
    for (int i = 0; i < items.GetCount(); ++i) {
        const TShortcutItem* item = items.GetItem(i);
        out.push_back({item->Caption(), item->ImageIndex(), item->Data, item->Enabled});
    }
    return out;
}

// Bytes written as hexadecimal pairs; blanks are skipped.
std::string bytes(const char* hexPairs)
{
    // `QByteArray::fromHex` skips non-hex characters. The result keeps zero bytes, because
    // `toStdString` copies by size rather than stopping at a terminator.
    return QByteArray::fromHex(hexPairs).toStdString();
}

// Serves as the exact expected writer output, as replacement input, and as the source of every
// truncated prefix in the malformed-value test.
const char* const ventas = "01 06 03 31 2E 37 02 01 06 06 56 65 6E 74 61 73 02 00 03 13 27 09 00";

// One item ("Ventas", image 0, data 10003, enabled) as the form stores it.
TEST(ShortcutItemStream, StoresTheVentasItemByteForByte)
{
    TShortcutItems items;
    fill(items, {{"Ventas", 0, 10003, true}});
    // The same bytes are then read back, so the format is fixed in both directions.
    EXPECT_EQ(WriteItems(items), bytes(ventas));

    TShortcutItems read;
    ReadItems(read, bytes(ventas));
    EXPECT_EQ(contents(read), (std::vector<Item>{{"Ventas", 0, 10003, true}}));
}

// What the writer stores reads back the same: accented captions and "€" in Windows-1252, a caption
// too long for the short string form, integers of every size and sign, both enabled flags.
TEST(ShortcutItemStream, ReadsBackWhatItWrites)
{
    // The integers straddle the signed 8-, 16- and 32-bit limits (127/128, -128/-129, 32767/32768,
    // -32769, min and max), so every width the writer may choose is exercised. The empty caption
    // and the 300-character caption cover the length extremes.
    const std::vector<Item> stored = {
        {"Artículos de género", 5, -1, false},
        {"Cobros €", 127, 128, true},
        {"", -128, -129, false},
        {"Ñandú Œuvre ÿ", 32767, 32768, true},
        {QString(300, QChar(u'é')), -32769, std::numeric_limits<std::int32_t>::max(), false},
        {"Compras", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(), true},
    };
    TShortcutItems items;
    fill(items, stored);
    TShortcutItems read;
    ReadItems(read, WriteItems(items));
    EXPECT_EQ(contents(read), stored);
}

TEST(ShortcutItemStream, CaptionsTravelInWindows1252)
{
    TShortcutItems items;
    fill(items, {{"€ñ", 0, 0, true}});
    EXPECT_EQ(WriteItems(items), bytes("01 06 03 31 2E 37 02 01 06 02 80 F1 02 00 02 00 09 00"));
}

// A character the code page lacks is refused, never stored as '?'.
TEST(ShortcutItemStream, RefusesCaptionsOutsideWindows1252)
{
    // Every caption goes in the second item, after a valid first one. This checks that the error
    // names the failing index rather than stopping at the start.
    for (const QString& caption : {QString("Ventas Ω"), QString::fromUtf8("日本"), QString::fromUtf8("\xF0\x9F\x98\x80"),
                                   QString(QChar(0xD800))}) {
        TShortcutItems items;
        fill(items, {{"Ventas", 0, 0, true}, {caption, 1, 2, true}});
        try {
            WriteItems(items);
            ADD_FAILURE() << "stored " << caption.toStdString();
        } catch (const EWriteError& e) {
            // Indices in the message are zero-based, so the second item is "shortcut item 1".
            EXPECT_NE(e.Message().find("shortcut item 1"), std::string::npos) << e.Message();
        }
    }
}

// Every version reads Caption and ImageIndex; "1.13" adds Data, "1.7" Data and Enabled; the fields
// a version does not hold keep the defaults (Data 0, Enabled True).
TEST(ShortcutItemStream, TheVersionDecidesWhichFieldsAreRead)
{
    struct Case { const char* version; bool hasData, hasEnabled; Item expected; };
    // "1.70" and "" get the same defaults as "1.0", which shows the version is compared as an
    // exact string rather than parsed as a number.
    for (const Case& c : {Case{"1.7", true, true, {"Caja", 3, 77, false}}, Case{"1.13", true, false, {"Caja", 3, 77, true}},
                          Case{"1.0", false, false, {"Caja", 3, 0, true}}, Case{"", false, false, {"Caja", 3, 0, true}},
                          Case{"1.70", false, false, {"Caja", 3, 0, true}}}) {
        // The stream is built value by value, so only the version and the optional fields differ
        // between cases.
        VclValueWriter writer;
        writer.WriteListBegin();
        writer.WriteString(c.version);
        writer.WriteInteger(1);
        writer.WriteString("Caja");
        writer.WriteInteger(3);
        if (c.hasData) writer.WriteInteger(77);
        if (c.hasEnabled) writer.WriteBoolean(false);
        writer.WriteListEnd();
        TShortcutItems items;
        ReadItems(items, writer.bytes());
        EXPECT_EQ(contents(items), std::vector<Item>{c.expected}) << "version \"" << c.version << '"';
    }
}

TEST(ShortcutItemStream, IsStoredOnlyWithItems)
{
    TShortcutItems items;
    // Only an empty collection goes unstored; one default item is enough to store it.
    EXPECT_FALSE(ItemsStored(items));
    items.Add();
    EXPECT_TRUE(ItemsStored(items));
}

TEST(ShortcutItemStream, ReadingReplacesTheItems)
{
    TShortcutItems items;
    fill(items, {{"Uno", 1, 1, true}, {"Dos", 2, 2, false}, {"Tres", 3, 3, true}});
    // A read replaces the earlier three items rather than appending. The following stream with a
    // count of zero empties the collection.
    ReadItems(items, bytes(ventas));
    EXPECT_EQ(contents(items), (std::vector<Item>{{"Ventas", 0, 10003, true}}));
    ReadItems(items, bytes("01 06 03 31 2E 37 02 00 00"));
    EXPECT_EQ(items.GetCount(), 0);
}

// A malformed value is an EReadError and the collection keeps what it held.
TEST(ShortcutItemStream, MalformedValuesLeaveTheItemsUnchanged)
{
    struct Case { std::string value; const char* what; };
    std::vector<Case> cases = {
        {bytes("06 03 31 2E 37 02 00 00"), "not a list"},
        {bytes("01 02 01 02 00 00"), "version as an integer"},
        {bytes("01 06 03 31 2E 37 06 01 31 00"), "count as a string"},
        {bytes("01 06 03 31 2E 37 02 01 02 00 02 00 02 00 09 00"), "caption as an integer"},
        {bytes("01 06 03 31 2E 37 02 01 06 00 02 00 02 00 02 01 00"), "enabled as an integer"},
        {bytes("01 06 03 31 2E 37 04 FF FF FF 7F 00"), "huge count"},
        {bytes("01 06 03 31 2E 37 02 FF 00"), "negative count"},
        {bytes("01 06 03 31 2E 37 02 02 06 00 02 00 02 00 09 00"), "two items counted, one present"},
        {bytes("01 06 03 31 2E 37 02 01 06 FF 56 02 00 02 00 09 00"), "caption longer than the data"},
        {bytes("01 06 03 31 2E 37 02 01 0C 00 00 00 40 56 02 00 02 00 09 00"), "long caption past the end"},
        {bytes("01 06 03 31 2E 37 02 01 06 06 56 65 6E 74 61 73 02 00 03 13 27 09 01"), "no end marker"},
        {bytes(ventas) + '\0', "data after the end"},
    };
    const std::string whole = bytes(ventas);
    // Lengths run from 0 to one short of the whole, since the full stream reads successfully.
    for (std::size_t length = 0; length < whole.size(); ++length)
        cases.push_back({whole.substr(0, length), "truncated"});

    const std::vector<Item> before = {{"Uno", 1, 1, true}, {"Dos", 2, 2, false}};
    for (const Case& c : cases) {
        TShortcutItems items;
        fill(items, before);
        // The check after this requires that a failed read leaves the earlier contents untouched,
        // not partly replaced.
        EXPECT_THROW(ReadItems(items, c.value), EReadError) << c.what << " (" << c.value.size() << " bytes)";
        EXPECT_EQ(contents(items), before) << c.what;
    }
}

// A wrong tag names what the reader expected there.
TEST(ShortcutItemStream, AWrongTagNamesTheExpectedValue)
{
    TShortcutItems items;
    try {
        // These are the same bytes as the "enabled as an integer" malformed case, here checked for
        // the exact message.
        ReadItems(items, bytes("01 06 03 31 2E 37 02 01 06 00 02 00 02 00 02 01 00"));
        ADD_FAILURE() << "read an integer as a Boolean";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Invalid stream value at byte 14: expected a Boolean, found tag 0x02");
    }
}

} // namespace
} // namespace kv::uikit
