#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace kv {
namespace {

std::string le32(std::uint32_t v)
{
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

std::string bytesOf(IBlockData& block)
{
    const std::uint8_t* memory = block.Memory();
    return std::string(reinterpret_cast<const char*>(memory), block.Size() + block.BytesReserved());
}

// The header is written from the payload whenever the block's bytes are handed out; positions start
// after the header and advance by what moved.
TEST(DataBlock, HeaderFollowsPayloadAndPositionsAdvance)
{
    TDataBlock block;
    EXPECT_EQ(block.BytesReserved(), 8u);
    EXPECT_EQ(block.Size(), 0u);
    block.SetSignature(CallSig | asInvoke);
    EXPECT_EQ(block.Write("abcde", 5), 5u);
    EXPECT_EQ(bytesOf(block), le32(0xDA02) + le32(5) + "abcde");

    char read[8] = {};
    EXPECT_EQ(block.Read(read, 3), 3u);
    EXPECT_EQ(std::string(read, 3), "abc");
    EXPECT_EQ(block.Remaining(), 2u);
    EXPECT_EQ(block.Read(read, 8), 2u);   // only what is left
    EXPECT_EQ(block.Read(read, 8), 0u);

    auto stream = block.Stream();
    EXPECT_EQ(std::string(stream->begin(), stream->end()), le32(0xDA02) + le32(5) + "abcde");

    block.Clear();
    EXPECT_EQ(block.Size(), 0u);
    EXPECT_EQ(block.Signature(), 0xDA02);   // the header's signature stays
    block.Write("x", 1);
    EXPECT_EQ(block.Read(read, 1), 1u);
    EXPECT_EQ(read[0], 'x');

    block.SetSize(4);
    EXPECT_EQ(block.Size(), 4u);
    EXPECT_EQ(block.Stream()->size(), 12u);
}

// Requests carry 0xDA in bits 8-15, replies 0xDB; the high half is not looked at.
TEST(DataBlock, SignaturesAreTellApartByBitsEightToFifteen)
{
    struct Case { std::uint32_t signature; bool valid; bool reply; };
    for (auto c : {Case{0xDA02, true, false}, Case{0xDB02, true, true}, Case{0xFFFFDB01, true, true},
                   Case{0x1234DA05, true, false}, Case{0xDC02, false, false}, Case{0x0002, false, false},
                   Case{0xDA00FF, false, false}}) {
        const auto sig = static_cast<std::int32_t>(c.signature);
        EXPECT_EQ(IsValidSignature(sig), c.valid) << std::hex << c.signature;
        if (c.valid) {
            EXPECT_EQ(IsReplySignature(sig), c.reply) << std::hex << c.signature;
        }
    }
}

// A raw block read from outside: at least the header, a valid signature, and under the length check
// a size field that matches the bytes given; never more payload than the cap.
TEST(DataBlock, InitFromBufferChecksHeaderAndLength)
{
    struct Case {
        const char* what;
        std::string raw;
        bool checkLength;
        std::size_t maxSize;
        std::optional<std::string> payload;   // nullopt: "Invalid data packet"
        std::int32_t sizeField = 0;
    };
    const std::string payload = "0123456789";
    const Case cases[] = {
        {"whole block", le32(0xDB04) + le32(10) + payload, true, kDefaultMaxBlockSize, payload, 10},
        {"empty payload", le32(0xDA12) + le32(0), true, kDefaultMaxBlockSize, "", 0},
        {"seven bytes", std::string(7, '\0'), false, kDefaultMaxBlockSize, std::nullopt},
        {"no header at all", "", false, kDefaultMaxBlockSize, std::nullopt},
        {"bad signature", le32(0x1202) + le32(10) + payload, false, kDefaultMaxBlockSize, std::nullopt},
        {"size says more", le32(0xDA02) + le32(11) + payload, true, kDefaultMaxBlockSize, std::nullopt},
        {"size says less", le32(0xDA02) + le32(9) + payload, true, kDefaultMaxBlockSize, std::nullopt},
        {"negative size", le32(0xDA02) + le32(0xFFFFFFF6) + payload, true, kDefaultMaxBlockSize, std::nullopt},
        {"size unchecked", le32(0xDA02) + le32(99) + payload, false, kDefaultMaxBlockSize, payload, 99},
        {"above the cap", le32(0xDA02) + le32(10) + payload, true, 9, std::nullopt},
        {"at the cap", le32(0xDA02) + le32(10) + payload, true, 10, payload, 10},
    };
    for (const Case& c : cases) {
        TDataBlock block;
        if (!c.payload) {
            try {
                block.InitFromBuffer(c.raw.data(), c.raw.size(), c.checkLength, c.maxSize);
                ADD_FAILURE() << c.what << ": taken";
            } catch (const EInvalidDataPacket& e) {
                EXPECT_EQ(e.Message(), "Invalid data packet") << c.what;
            }
            continue;
        }
        EXPECT_EQ(block.InitFromBuffer(c.raw.data(), c.raw.size(), c.checkLength, c.maxSize), c.sizeField) << c.what;
        EXPECT_EQ(block.Signature(), static_cast<std::int32_t>((c.raw[0] & 0xFF) | (c.raw[1] & 0xFF) << 8)) << c.what;
        std::string read(block.Size(), '\0');
        EXPECT_EQ(block.Read(read.data(), read.size()), c.payload->size()) << c.what;
        EXPECT_EQ(read, *c.payload) << c.what;
    }
}

// What a transport checks before it allocates a payload it is about to read.
TEST(DataBlock, HeaderCheckRefusesBadSignatureNegativeAndOversizedPayloads)
{
    EXPECT_NO_THROW(CheckBlockHeader(0xDB02, 0));
    EXPECT_NO_THROW(CheckBlockHeader(0xDA02, 100, 100));
    EXPECT_THROW(CheckBlockHeader(0xDA02, 101, 100), EInvalidDataPacket);
    EXPECT_THROW(CheckBlockHeader(0xDA02, -1), EInvalidDataPacket);
    EXPECT_THROW(CheckBlockHeader(0x0002, 4), EInvalidDataPacket);
}

// A block's bytes may carry log-on data: they are wiped when the block goes, unless the stream was
// handed on.
TEST(DataBlock, StreamIsFreedWithTheBlockUnlessIgnored)
{
    std::shared_ptr<BlockStream> freed, kept;
    {
        TDataBlock block;
        block.Write("secret", 6);
        freed = block.Stream();
    }
    EXPECT_TRUE(freed->empty());
    {
        TDataBlock block;
        block.Write("secret", 6);
        kept = block.Stream();
        block.IgnoreStream();
    }
    ASSERT_EQ(kept->size(), 14u);
    EXPECT_EQ(std::string(kept->begin() + 8, kept->end()), "secret");
}

} // namespace
} // namespace kv
