/*
 * Tests the text forms of a recordset. The plain form is persisted bytes. The compressed form
 * deflates the plain form with zlib behind a prefix and is then escaped so it holds no byte 0. The
 * wire form adds a marker for a null recordset. Round trips are judged with snapshot from the
 * fixtures. Reading is checked at every stage of the compressed form, with prefixes that appear
 * only inside the data, with damaged or truncated streams, and with a small stream that inflates
 * into a huge array. inflateWithZlib reads deflatePieces output with zlib directly, so the pieces
 * code is checked against zlib itself.
 */
#include "platform/db/DbErrors.h"
#include "platform/db/RecordsetTransfer.h"
#include "platform/db/ZlibPieces.h"
#include "runtime/data/RecordsetErrors.h"
#include "runtime/data/tests/PersistedBytes.h"

#include "RecordsetFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using kv::Variant;
using namespace kv::testing;
using namespace std::string_literals;

// Inflates one whole zlib stream with uncompress. `size` is only the buffer capacity, and the
// result is cut to the length uncompress reports. A stream that needs more room fails the EXPECT
// instead of returning Z_OK.
std::string inflateWithZlib(std::string_view deflated, std::size_t size)
{
    std::string out(size, '\0');
    uLongf length = size;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                         reinterpret_cast<const Bytef*>(deflated.data()), deflated.size()),
              Z_OK);
    out.resize(length);
    return out;
}

TEST(RecordsetTransfer, BothFormsRoundTrip)
{
    auto rs = makeCustomersWithPendingChanges();
    const auto expected = snapshot(*rs);
    for (bool compressed : {false, true}) {
        // The same flag picks the form both for writing and for reading back.
        auto back = kv::TextToRecordset(kv::RecordsetToText(rs, compressed), compressed);
        ASSERT_TRUE(back) << compressed;
        EXPECT_EQ(snapshot(*back), expected) << compressed;
        // Snapshot compares values as descriptive text, so field types are checked separately.
        for (int i = 0; i < rs->Fields().Count(); ++i)
            EXPECT_EQ(back->Fields().Item(i).Type(), rs->Fields().Item(i).Type());
    }
    // A recordset with fields but no rows must also survive both forms and read back with no rows.
    auto empty = makeCustomers();
    for (bool compressed : {false, true})
        EXPECT_TRUE(snapshot(*kv::TextToRecordset(kv::RecordsetToText(empty, compressed), compressed)).empty());
}

// "Without_Null_Talvo_String:" + escaped("Compressed_Talvo_Recordset:" + a zlib stream at level 1 of
// the persisted bytes); no byte 0 anywhere.
TEST(RecordsetTransfer, CompressedFormLayout)
{
    auto rs = makeCustomersWithPendingChanges();
    for (int i = 0; i < 300; ++i) addCustomer(*rs, 100 + i, "Cliente " + std::to_string(i), i);
    const std::string plain = kv::RecordsetToPlainText(rs);
    const std::string text = kv::RecordsetToCompressedText(rs);

    EXPECT_TRUE(text.starts_with("Without_Null_Talvo_String:Compressed_Talvo_Recordset:"));
    EXPECT_EQ(text.find('\0'), std::string::npos);
    // After unescaping, the first 27 characters are the "Compressed_Talvo_Recordset:" prefix, so
    // what remains is the bare zlib stream.
    const std::string body = kv::UnescapeNulBytes(text).substr(27);
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body.substr(0, 2), "\x78\x01"s);   // zlib header: deflate, fastest level
    // One spare byte of capacity lets a stream that inflates to more than the plain form show up
    // as a mismatch instead of a buffer error.
    EXPECT_EQ(inflateWithZlib(body, plain.size() + 1), plain);
    EXPECT_LT(body.size(), plain.size());
}

TEST(RecordsetTransfer, CompressedReadingAcceptsEveryStage)
{
    auto rs = makeCustomersWithPendingChanges();
    const auto expected = snapshot(*rs);
    const std::string plain = kv::RecordsetToPlainText(rs);
    const std::string unescaped = "Compressed_Talvo_Recordset:" + kv::db_detail::deflatePieces(plain);
    // The four stages are: plain, compressed but not yet escaped, escaped plain, and the full
    // escaped compressed form. Each must read back to the same rows.
    for (const std::string& text : {plain, unescaped, kv::EscapeNulBytes(plain), kv::EscapeNulBytes(unescaped)}) {
        auto back = kv::CompressedTextToRecordset(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(snapshot(*back), expected);
    }
    // Text that is empty or whitespace only gives no recordset rather than an error.
    EXPECT_EQ(kv::CompressedTextToRecordset(" \t\r\n "), nullptr);
    EXPECT_EQ(kv::CompressedTextToRecordset(""), nullptr);
    EXPECT_EQ(kv::PlainTextToRecordset(""), nullptr);
}

// A prefix counts only at the start: a plain recordset whose data holds a prefix text is still read
// as plain, not cut and inflated.
TEST(RecordsetTransfer, PrefixInsideThePlainFormIsData)
{
    auto rs = makeCustomers();
    rs->AddNew();
    rs->setValue("Id", Variant(1));
    rs->setValue("Foto", Variant::bytes("Without_Null_Talvo_String:Compressed_Talvo_Recordset:xyz"));
    rs->Update();
    const std::string plain = kv::RecordsetToPlainText(rs);
    // The Foto bytes carry both prefixes into the plain form, but not at its start, because the
    // persisted data comes first.
    ASSERT_NE(plain.find("Compressed_Talvo_Recordset:"), std::string::npos);
    ASSERT_NE(plain.find("Without_Null_Talvo_String:"), std::string::npos);

    EXPECT_FALSE(kv::IsCompressedText(plain));
    EXPECT_FALSE(kv::IsNulEscapedText(plain));
    EXPECT_EQ(kv::UnescapeNulBytes(plain), plain);
    auto back = kv::CompressedTextToRecordset(plain);
    ASSERT_TRUE(back);
    EXPECT_EQ(snapshot(*back), snapshot(*rs));
}

TEST(RecordsetTransfer, NulEscaping)
{
    // The byte sequence EscapeNulBytes writes in place of each byte 0. In the next line each of
    // the three zeros becomes one copy of it.
    const std::string seq = "\xC0\x81\x60\x80\xE0\x07\xF0\x70\x74\x40";
    EXPECT_EQ(kv::EscapeNulBytes("a\0b\0\0"s), "Without_Null_Talvo_String:a" + seq + "b" + seq + seq);
    EXPECT_EQ(kv::EscapeNulBytes(""), "Without_Null_Talvo_String:");
    EXPECT_EQ(kv::UnescapeNulBytes(kv::EscapeNulBytes("a\0b\0\0"s)), "a\0b\0\0"s);
    // The sequence itself is not escaped: one that was in the data reads back as a byte 0.
    EXPECT_EQ(kv::UnescapeNulBytes(kv::EscapeNulBytes("x" + seq)), "x\0"s);
    // Without the prefix at the start, the text is returned unchanged even when it contains the
    // sequence.
    EXPECT_EQ(kv::UnescapeNulBytes("no prefix " + seq), "no prefix " + seq);
}

TEST(RecordsetTransfer, WireFormMarksNoRecordset)
{
    EXPECT_EQ(kv::RecordsetToWire(nullptr), "NIL_Talvo_Recordset:");
    EXPECT_EQ(kv::WireToRecordset("NIL_Talvo_Recordset:"), nullptr);
    // With no recordset, the text form is empty. Only the wire form carries an explicit marker.
    EXPECT_EQ(kv::RecordsetToText(nullptr, true), "");
    EXPECT_EQ(kv::RecordsetToText(nullptr, false), "");

    auto rs = makeCustomersWithPendingChanges();
    // For a real recordset, the wire form is just the plain form.
    EXPECT_EQ(kv::RecordsetToWire(rs), kv::RecordsetToPlainText(rs));
    auto back = kv::WireToRecordset(kv::RecordsetToWire(rs));
    ASSERT_TRUE(back);
    EXPECT_EQ(snapshot(*back), snapshot(*rs));
}

// Damaged compressed texts are refused with a clear error, never read as a part of the recordset.
TEST(RecordsetTransfer, DamagedCompressedTextIsRefused)
{
    auto rs = makeCustomersWithPendingChanges();
    const std::string plain = kv::RecordsetToPlainText(rs);
    const std::string prefix = "Compressed_Talvo_Recordset:";
    const std::string deflated = kv::db_detail::deflatePieces(plain);
    std::string flipped = deflated;
    // Damage is made in three ways: a middle byte is flipped, the last byte of the stream (its
    // checksum) is changed, and other bodies are cut short or given trailing bytes.
    flipped[deflated.size() / 2] ^= 0x55;
    std::string badTrailer = deflated;
    badTrailer.back() ^= 1;

    for (const std::string& body : {deflated.substr(0, deflated.size() - 5), deflated.substr(0, 10), flipped,
                                    badTrailer, deflated + "extra", std::string("not zlib at all"), std::string()})
        EXPECT_THROW(kv::CompressedTextToRecordset(kv::EscapeNulBytes(prefix + body)), kv::EDecompressionError)
            << body.size();

    // The second argument limits the inflated size. One byte below the plain length must fail, and
    // exactly the plain length must read.
    EXPECT_THROW(kv::CompressedTextToRecordset(prefix + deflated, plain.size() - 1), kv::EDecompressionError);
    EXPECT_TRUE(kv::CompressedTextToRecordset(prefix + deflated, plain.size()));

    // Cutting the plain text still gives a valid zlib stream when deflated, so the failure comes
    // from parsing and is reported as a format error, not a decompression error.
    const std::string truncatedPlain = plain.substr(0, plain.size() - 3);
    EXPECT_THROW(kv::PlainTextToRecordset(truncatedPlain), kv::ERecordsetFormatError);
    EXPECT_THROW(kv::CompressedTextToRecordset(kv::EscapeNulBytes(prefix + kv::db_detail::deflatePieces(truncatedPlain))),
                 kv::ERecordsetFormatError);
}

// The compressed text of persisted data whose one row holds an array of `count` Empty values (one
// byte each), made piece by piece so the test never holds the inflated bytes itself.
std::string compressedEmptyArray(std::uint32_t count)
{
    // The builder writes only the bytes before the array's elements. The `count` one-byte elements
    // are streamed as zeros afterwards, so the full data is never held in memory.
    kv::testing::PersistedBytes start;
    start.openWithOneField("V", kv::adVariant).varuint(1).u8(0).array(kv::VT_VARIANT, count);
    const std::string zeros(1 << 20, '\0');
    // The checksum for the header is accumulated in 1 MiB chunks. For 250,000,000 elements that is
    // 238 full chunks plus one partial chunk.
    auto crc = crc32_z(0L, reinterpret_cast<const Bytef*>(start.body.data()), start.body.size());
    for (std::uint32_t left = count; left > 0; left -= std::min<std::uint32_t>(left, zeros.size()))
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(zeros.data()), std::min<std::uint32_t>(left, zeros.size()));
    // The header declares the body length plus `count`, the size the data has once the zeros are
    // appended.
    const std::string head =
        kv::testing::PersistedBytes::header(start.body.size() + count, std::uint32_t(crc)) + start.body;

    z_stream z{};
    // Run-length matches only: as small as the best level for a run of zeros, and quick.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
    std::string deflated;
    char out[1 << 16];
    // Runs deflate until all input is consumed and an output pass leaves space free. With Z_FINISH
    // and no input, this drains the stream's tail and trailer.
    auto feed = [&](const char* data, std::size_t size, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = static_cast<uInt>(size);
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            deflated.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in != 0);
    };
    feed(head.data(), head.size(), Z_NO_FLUSH);
    for (std::uint32_t left = count; left > 0; left -= std::min<std::uint32_t>(left, zeros.size()))
        feed(zeros.data(), std::min<std::uint32_t>(left, zeros.size()), Z_NO_FLUSH);
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    // The stream gets the compressed prefix and the nul escaping, as the full compressed text form
    // has.
    return kv::EscapeNulBytes(std::string(kv::kCompressedRecordsetPrefix) + deflated);
}

// A few hundred kilobytes that inflate, within the inflation limit, into one array of 250 million
// Empty values would ask for gigabytes of variants; the text is refused before they are made.
TEST(RecordsetTransfer, CompressedTextThatWouldBuildGigabytesIsRefused)
{
    const std::string text = compressedEmptyArray(250'000'000);
    // The text stays under 400 KiB even though it inflates to about 250 MB.
    EXPECT_LT(text.size(), std::size_t(400) << 10);
    try {
        kv::CompressedTextToRecordset(text);
        ADD_FAILURE() << "the text was read";
    } catch (const kv::ERecordsetFormatError& e) {
        // rfind from position 0 returning 0 means the message starts with the given text.
        EXPECT_EQ(e.Message().rfind("Recordset data is too large to open: ", 0), 0u) << e.Message();
    }
    // The same shape with 1000 elements is accepted and reads back as a single row.
    EXPECT_EQ(kv::CompressedTextToRecordset(compressedEmptyArray(1000))->RecordCount(), 1);
}

// The input goes to zlib in pieces of 5120 bytes; sizes around the piece boundary come back whole.
TEST(RecordsetTransfer, DeflatePiecesRoundTripAroundThePieceSize)
{
    // The sizes are: empty, one byte, one below the piece size, exactly one piece, one above, two
    // whole pieces, and many pieces with a partial last one.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(5119), std::size_t(5120),
                             std::size_t(5121), std::size_t(10240), std::size_t(70001)}) {
        std::string data(size, '\0');
        // Byte values 0 to 250 in a spread pattern, so the data includes byte 0 and is not a
        // single repeated value.
        for (std::size_t i = 0; i < size; ++i) data[i] = char((i * 7919) % 251);
        const std::string deflated = kv::db_detail::deflatePieces(data);
        EXPECT_EQ(inflateWithZlib(deflated, size + 1), data) << size;
        // inflatePieces is given the exact size as its limit, so a result of exactly that size
        // must be accepted.
        EXPECT_EQ(kv::db_detail::inflatePieces(deflated, size), data) << size;
    }
}

} // namespace
