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

// The demo's private key as a deployment keeps it: a copy readable by its owner only.
fs::path ownerOnlyPrivateKey()
{
    // The folder and the copy are function statics, made once on the first call and shared by
    // every test. The copy is set to owner read and write so that the owner-only private-key check
    // accepts it.
    static const os::testing::TempFolder folder;
    static const fs::path copy = [] {
        const fs::path file = folder.path() / "sibling-private.pem";
        fs::copy_file(Keys / "sibling-private.pem", file);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        return file;
    }();
    return copy;
}
// Initialised at namespace scope, so the copy exists before any test runs.
const fs::path PrivateKey = ownerOnlyPrivateKey();

std::vector<std::string> blocksOf(const std::string& encrypted)
{
    std::vector<std::string> blocks;
    std::size_t start = 0;
    // Splits on every '.', so "a.b" gives two blocks and a text that ends in "." gives an empty
    // last block, which the "block missing" case relies on.
    for (std::size_t dot; (dot = encrypted.find('.', start)) != std::string::npos; start = dot + 1)
        blocks.push_back(encrypted.substr(start, dot - start));
    blocks.push_back(encrypted.substr(start));
    return blocks;
}

// All 256 char values in order, starting with NUL, so the helper's output must keep bytes that a C
// string would cut off.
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
    // PEM_write_PUBKEY and PEM_write_PrivateKey return 1 on success, and the file is closed before
    // that result is checked.
    const int written = publicOnly ? PEM_write_PUBKEY(out, key) : PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    ASSERT_EQ(written, 1);
    // Only the private half is narrowed to 0600, which the owner-only readers require; the public
    // half keeps the default mode.
    if (!publicOnly) fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

// Moves a file's modification time back, as if it had been written long ago.
void age(const fs::path& file, std::chrono::minutes by)
{
    // A key file modified in the last few seconds is not kept, so the tests age each file to reach
    // the kept path.
    fs::last_write_time(file, fs::file_time_type::clock::now() - by);
}

TEST(EncryptText, TextsComeBackWholeThroughTheDecryptHelper)
{
    struct Case { const char* what; std::string text; std::size_t blocks; };
    // A 2048-bit key carries 190 bytes a block, so 191 bytes need two blocks, 256 bytes need two
    // and 1000 bytes need six (1000 / 190, rounded up). The empty text still takes one block.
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
        // Only base64 characters and the dots between blocks appear, so the text passes unquoted
        // as one command-line argument.
        EXPECT_EQ(encrypted.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=."),
                  std::string::npos);

        // The helper is run twice, once with the text as an argument and once with it on standard
        // input followed by a newline. Both runs must print exactly the clear text.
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
    // Random padding makes each encryption differ, which is what lets a repeated block be treated
    // as a copy of stored bytes.
    EXPECT_NE(EncryptText("clave", PublicKey), EncryptText("clave", PublicKey));
}

TEST(EncryptText, HelperRefusesTextsThatDoNotDecryptWithItsKey)
{
    os::testing::TempFolder temp;
    // The other key is a full 2048 bits, so it loads, and the failure has to come from deciphering
    // rather than from the key checks.
    EVP_PKEY* other = EVP_RSA_gen(2048);
    ASSERT_NE(other, nullptr);
    writeKey(other, temp.path() / "otra-privada.pem", false);
    EVP_PKEY_free(other);

    const std::string encrypted = EncryptText(std::string(300, 'a'), PublicKey);
    std::string tampered = encrypted;
    // Changing one character leaves the first block valid base64 of the same length, so only
    // deciphering can reject it.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    // Every refusal exits with 1 and writes nothing to standard output; only a run with no
    // arguments exits with 2.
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
    // Each file fails a different check in readKey: too few bits, not RSA, and a PEM body that
    // cannot be parsed. A missing file fails earlier, in KeyFile.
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
        expected.replace(expected.find('%'), 1, file.filename().string());   // the folder goes to the log only
        try {
            EncryptText("x", file);
            // Reached only when EncryptText returns instead of throwing.
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const ECipherError& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
}

// A private key that its group or others may read is refused by the helper, as by the service.
TEST(EncryptText, HelperRefusesAPrivateKeyOpenToOthers)
{
    os::testing::TempFolder temp;
    const fs::path key = temp.path() / "privada.pem";
    fs::copy_file(PrivateKey, key);
    const std::string encrypted = EncryptText("hola", PublicKey);
    // A single read bit for the group or for others is enough to refuse the key, whatever the
    // owner bits are.
    for (const fs::perms open : {fs::perms::group_read, fs::perms::others_read}) {
        fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write | open);
        const ProgramResult result = runProgram(KV_DECRYPT_HELPER, {key.string(), encrypted});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "kvdecrypt: La clave privada de cifrado \"privada.pem\" es accesible para otros usuarios "
                              "(debe tener permisos 600)\n");
    }
    // Back at 0600, the same file deciphers again, so the refusal came from the mode alone.
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(runProgram(KV_DECRYPT_HELPER, {key.string(), encrypted}).out, "hola");
}

// A kept key still obeys its file: one made readable by others is refused, and one replaced (by
// another file, or rewritten in place) is read again.
TEST(EncryptText, KeptPrivateKeyFollowsItsFile)
{
    os::testing::TempFolder temp;
    const fs::path key = temp.path() / "privada.pem";
    fs::copy_file(PrivateKey, key);
    // Aged by an hour so that the first call keeps the key and the second call goes through the
    // kept entry.
    age(key, std::chrono::minutes(60));
    const std::string forDemoKey = EncryptText("demo", PublicKey);
    EXPECT_EQ(DecryptTextWithOwnerOnlyKey(forDemoKey, key), "demo");
    EXPECT_EQ(DecryptTextWithOwnerOnlyKey(forDemoKey, key), "demo") << "kept";

    // Adding read access for others refuses even a kept key, because the owner-only rule is
    // checked on every use. Removing that access lets deciphering work again.
    fs::permissions(key, fs::perms::others_read, fs::perm_options::add);
    EXPECT_THROW(DecryptTextWithOwnerOnlyKey(forDemoKey, key), ECipherError);
    fs::permissions(key, fs::perms::others_read, fs::perm_options::remove);
    EXPECT_EQ(DecryptTextWithOwnerOnlyKey(forDemoKey, key), "demo");

    EVP_PKEY* other = EVP_RSA_gen(2048);
    ASSERT_NE(other, nullptr);
    writeKey(other, temp.path() / "otra-privada.pem", false);
    writeKey(other, temp.path() / "otra-publica.pem", true);
    EVP_PKEY_free(other);
    const std::string forOtherKey = EncryptText("otra", temp.path() / "otra-publica.pem");
    struct Case { const char* how; bool inPlace; };
    for (const Case c : {Case{"renamed over", false}, Case{"rewritten in place", true}}) {
        // Each round starts from the demo key, aged and read once so that it is kept, before the
        // file is replaced.
        fs::copy_file(PrivateKey, key, fs::copy_options::overwrite_existing);
        age(key, std::chrono::minutes(60));
        EXPECT_EQ(DecryptTextWithOwnerOnlyKey(forDemoKey, key), "demo") << c.how;
        // rename puts another file, with its own inode, at the path; the in-place copy rewrites
        // the file that the path already names.
        if (c.inPlace) {
            fs::copy_file(temp.path() / "otra-privada.pem", key, fs::copy_options::overwrite_existing);
        } else {
            fs::copy_file(temp.path() / "otra-privada.pem", temp.path() / "nueva.pem", fs::copy_options::overwrite_existing);
            fs::rename(temp.path() / "nueva.pem", key);
        }
        // Aged by thirty minutes rather than sixty, so the modification time differs from the kept
        // entry's even when the two key files have the same size.
        age(key, std::chrono::minutes(30));
        EXPECT_EQ(DecryptTextWithOwnerOnlyKey(forOtherKey, key), "otra") << c.how;
        // The demo text now fails, which shows that the kept demo key was dropped rather than
        // reused.
        EXPECT_THROW(DecryptTextWithOwnerOnlyKey(forDemoKey, key), ECipherError) << c.how;
    }
}

} // namespace
} // namespace kv::cryptotest
