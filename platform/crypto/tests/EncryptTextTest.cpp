// Texts encrypted for sibling programs come back whole through the real decrypt helper, in a form
// that survives a command line; unusable keys and texts are clear errors.

#include "platform/crypto/EncryptText.h"
#include "platform/crypto/tests/RunProgram.h"
#include "runtime/os/tests/TestSupport.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace kv::cryptotest {
namespace {

namespace fs = std::filesystem;

const fs::path Keys = KV_DEMO_KEYS;
const fs::path PublicKey = Keys / "sibling-public.pem";
const fs::path PrivateKey = Keys / "sibling-private.pem";

std::vector<std::string> blocksOf(const std::string& encrypted)
{
    std::vector<std::string> blocks;
    std::size_t start = 0;
    for (std::size_t dot; (dot = encrypted.find('.', start)) != std::string::npos; start = dot + 1)
        blocks.push_back(encrypted.substr(start, dot - start));
    blocks.push_back(encrypted.substr(start));
    return blocks;
}

std::string everyByte()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// A fresh key written as PEM: `publicOnly` for the public half.
void writeKey(EVP_PKEY* key, const fs::path& file, bool publicOnly)
{
    FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    const int written = publicOnly ? PEM_write_PUBKEY(out, key) : PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    ASSERT_EQ(written, 1);
}

TEST(EncryptText, TextsComeBackWholeThroughTheDecryptHelper)
{
    struct Case { const char* what; std::string text; std::size_t blocks; };
    for (const Case& c : std::vector<Case>{
             {"empty", "", 1},
             {"password", "contraseña \"con\" comillas y blancos", 1},
             {"one full block", std::string(190, 'x'), 1},
             {"one byte more", std::string(190, 'x') + "y", 2},
             {"every byte value, NUL included", everyByte(), 2},
             {"long", std::string(1000, 'z'), 6},
         }) {
        SCOPED_TRACE(c.what);
        const std::string encrypted = EncryptText(c.text, PublicKey);
        const auto blocks = blocksOf(encrypted);
        EXPECT_EQ(blocks.size(), c.blocks);
        for (const std::string& block : blocks)
            EXPECT_EQ(block.size(), 344u);
        EXPECT_EQ(encrypted.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=."),
                  std::string::npos);

        const ProgramResult byArgument = runProgram(KV_DECRYPT_HELPER, {PrivateKey.string(), encrypted});
        EXPECT_EQ(byArgument.exitCode, 0) << byArgument.err;
        EXPECT_EQ(byArgument.out, c.text);
        const ProgramResult byInput = runProgram(KV_DECRYPT_HELPER, {PrivateKey.string()}, encrypted + "\n");
        EXPECT_EQ(byInput.exitCode, 0) << byInput.err;
        EXPECT_EQ(byInput.out, c.text);
    }
}

TEST(EncryptText, SameTextEncryptsDifferentlyEachTime)
{
    EXPECT_NE(EncryptText("clave", PublicKey), EncryptText("clave", PublicKey));
}

TEST(EncryptText, HelperRefusesTextsThatDoNotDecryptWithItsKey)
{
    os::testing::TempFolder temp;
    EVP_PKEY* other = EVP_RSA_gen(2048);
    ASSERT_NE(other, nullptr);
    writeKey(other, temp.path() / "otra-privada.pem", false);
    EVP_PKEY_free(other);

    const std::string encrypted = EncryptText(std::string(300, 'a'), PublicKey);
    std::string tampered = encrypted;
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    struct Case { const char* what; std::vector<std::string> args; int exitCode; };
    for (const Case& c : std::vector<Case>{
             {"another key", {(temp.path() / "otra-privada.pem").string(), encrypted}, 1},
             {"tampered block", {PrivateKey.string(), tampered}, 1},
             {"block missing", {PrivateKey.string(), blocksOf(encrypted)[0] + "."}, 1},
             {"not base64", {PrivateKey.string(), std::string(344, '*')}, 1},
             {"empty", {PrivateKey.string(), ""}, 1},
             {"missing key", {(temp.path() / "falta.pem").string(), encrypted}, 1},
             {"public key", {PublicKey.string(), encrypted}, 1},
             {"no arguments", {}, 2},
         }) {
        const ProgramResult result = runProgram(KV_DECRYPT_HELPER, c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(result.out, "") << c.what;
        EXPECT_FALSE(result.err.empty()) << c.what;
    }
}

TEST(EncryptText, UnusablePublicKeysAreClearErrors)
{
    os::testing::TempFolder temp;
    EVP_PKEY* small = EVP_RSA_gen(1024);
    EVP_PKEY* elliptic = EVP_EC_gen("P-256");
    ASSERT_TRUE(small && elliptic);
    writeKey(small, temp.path() / "corta.pem", true);
    writeKey(elliptic, temp.path() / "ec.pem", true);
    EVP_PKEY_free(small);
    EVP_PKEY_free(elliptic);
    std::FILE* garbage = std::fopen((temp.path() / "basura.pem").c_str(), "w");
    std::fputs("-----BEGIN PUBLIC KEY-----\nno\n-----END PUBLIC KEY-----\n", garbage);
    std::fclose(garbage);

    struct Case { const char* file; const char* message; };
    for (const Case& c : std::vector<Case>{
             {"falta.pem", "No se encuentra la clave pública de cifrado \"%\""},
             {"corta.pem", "La clave pública de cifrado \"%\" tiene menos de 2048 bits"},
             {"ec.pem", "La clave pública de cifrado \"%\" no es una clave RSA válida"},
             {"basura.pem", "La clave pública de cifrado \"%\" no es una clave RSA válida"},
         }) {
        const fs::path file = temp.path() / c.file;
        std::string expected = c.message;
        expected.replace(expected.find('%'), 1, file.string());
        try {
            EncryptText("x", file);
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const ECipherError& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
}

} // namespace
} // namespace kv::cryptotest
