// What a server may know of a cipher text before deciphering it: how many blocks it has, how many a
// text of a known length can need, and whether it carries a block of another cipher text.

#include "platform/crypto/EncryptText.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::cryptotest {
namespace {

const std::filesystem::path CipherPublicKey = std::filesystem::path(KV_DEMO_KEYS) / "sibling-public.pem";

// The smallest accepted key carries 190 bytes a block; a bound must hold for it.
TEST(CipherBlocks, BlocksATextOfAKnownLengthNeeds)
{
    struct Case { std::size_t bytes; std::size_t blocks; };
    for (const Case& c : std::vector<Case>{{0, 1}, {1, 1}, {190, 1}, {191, 2}, {1024, 6}})
        EXPECT_EQ(CipherBlocksFor(c.bytes), c.blocks) << c.bytes;
    const std::string longest(1024, 'k');
    EXPECT_LE(CipherBlockCount(EncryptText(longest, CipherPublicKey)), CipherBlocksFor(longest.size()));
}

// A block is the bytes its base64 stands for: another spelling of them is the same block. Texts
// enciphered apart share none, even of the same clear text.
TEST(CipherBlocks, SharedBlocksAreFoundWithoutDeciphering)
{
    const std::string kept = EncryptText("clave", CipherPublicKey);
    // The same bytes with an unused low bit of the character before the "==" padding set.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    ASSERT_TRUE(kept.ends_with("=="));
    std::string respelled = kept;
    char& last = respelled[respelled.size() - 3];
    last = alphabet[alphabet.find(last) ^ 1];
    ASSERT_NE(respelled, kept);
    struct Case { const char* what; std::string given; bool shares; };
    for (const Case& c : std::vector<Case>{
             {"the same text", kept, true},
             {"another spelling", respelled, true},
             {"among other blocks", EncryptText("otra", CipherPublicKey) + "." + kept, true},
             {"enciphered afresh", EncryptText("clave", CipherPublicKey), false},
             {"no base64, written alike", "no-es-base64", false},
         })
        EXPECT_EQ(SharesCipherBlock(c.given, kept), c.shares) << c.what;
    EXPECT_TRUE(SharesCipherBlock("no-es-base64", "no-es-base64"));
}

} // namespace
} // namespace kv::cryptotest
