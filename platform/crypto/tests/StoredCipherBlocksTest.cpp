// The blocks a store keeps enciphered are no password: a given text carrying any of them, in any
// base64 spelling and among other blocks, is a copy; texts enciphered afresh carry none.

#include "platform/crypto/EncryptText.h"
#include "platform/crypto/StoredCipherBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kv::cryptotest {
namespace {

const std::filesystem::path StoredPublicKey = std::filesystem::path(KV_DEMO_KEYS) / "sibling-public.pem";

// The same bytes with an unused low bit of the character before the "==" padding set.
std::string Respelled(std::string cipher)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    EXPECT_TRUE(cipher.ends_with("=="));
    char& last = cipher[cipher.size() - 3];
    last = alphabet[alphabet.find(last) ^ 1];
    return cipher;
}

// The one digest helper is SHA-256 itself (the standard's own example), and its hash spreads on the
// digest's leading bytes.
TEST(Sha256, DigestsAsTheStandardSays)
{
    const crypto::Sha256Digest abc = crypto::Sha256("abc");
    const unsigned char expected[] = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                                      0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                                      0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
    EXPECT_TRUE(std::equal(abc.begin(), abc.end(), std::begin(expected)));
    EXPECT_NE(crypto::DigestHash{}(abc), crypto::DigestHash{}(crypto::Sha256("abd")));
}

TEST(StoredCipherBlocks, AnyStoredBlockIsFoundInAGivenText)
{
    const std::string ana = EncryptText("demo", StoredPublicKey);
    const std::string company = EncryptText("demo", StoredPublicKey);
    const std::string longOne = EncryptText(std::string(300, 'k'), StoredPublicKey);   // two blocks
    StoredCipherBlocks stored;
    for (const std::string& text : {ana, company, longOne, std::string("no-es-base64"), std::string()})
        stored.Add(text);
    EXPECT_EQ(stored.Size(), 4u) << "two texts of one block, one of two; no base64 kept";
    const std::string secondBlock = longOne.substr(longOne.find('.') + 1);

    struct Case { const char* what; std::string given; bool carried; };
    for (const Case& c : std::vector<Case>{
             {"one row's stored text", ana, true},
             {"another row's", company, true},
             {"another spelling of it", Respelled(company), true},
             {"the second block of a longer one", secondBlock, true},
             {"a stored block after fresh ones", EncryptText("x", StoredPublicKey) + "." + ana, true},
             {"a stored block before fresh ones", ana + "." + EncryptText("x", StoredPublicKey), true},
             {"the clear text enciphered afresh", EncryptText("demo", StoredPublicKey), false},
             {"text that is no base64", "no-es-base64", false},
             {"an empty text", "", false},
         })
        EXPECT_EQ(stored.CarriedBy(c.given), c.carried) << c.what;
}

TEST(StoredCipherBlocks, MergedSetsKeepBothSidesAndAnEmptySetCarriesNothing)
{
    const std::string first = EncryptText("uno", StoredPublicKey);
    const std::string second = EncryptText("dos", StoredPublicKey);
    StoredCipherBlocks a, b;
    EXPECT_FALSE(a.CarriedBy(first));
    a.Add(first);
    b.Add(second);
    a.Merge(b);
    EXPECT_TRUE(a.CarriedBy(first));
    EXPECT_TRUE(a.CarriedBy(second));
    EXPECT_FALSE(b.CarriedBy(first));
}

} // namespace
} // namespace kv::cryptotest
