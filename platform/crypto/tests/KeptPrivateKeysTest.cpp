// Who a private key file must belong to before it deciphers anything: this process's account or
// root. A key another account owns is that account's to replace at will, whatever its mode.

#include "platform/crypto/EncryptText.h"
#include "platform/log/LogOnlyDetail.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

const fs::path Keys = KV_DEMO_KEYS;

TEST(KeptPrivateKeys, AKeyAnotherAccountOwnsIsRefusedNamingTheFileOnly)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another account";
    os::testing::TempFolder temp;
    const fs::path key = temp.path() / "privada.pem";
    fs::copy_file(Keys / "sibling-private.pem", key);
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
    const std::string encrypted = EncryptText("hola", Keys / "sibling-public.pem");
    ASSERT_EQ(DecryptTextWithOwnerOnlyKey(encrypted, key), "hola") << "this account's own key deciphers";

    ASSERT_EQ(::chown(key.c_str(), 65534, 65534), 0);
    try {
        DecryptTextWithOwnerOnlyKey(encrypted, key);
        ADD_FAILURE() << "a key of another account deciphered";
    } catch (const ECipherError& e) {
        EXPECT_EQ(e.Message(), "La clave privada de cifrado \"privada.pem\" pertenece a otra cuenta");
        EXPECT_EQ(LogDetailOf(e), "Archivo: " + key.string()) << "the log gets the whole path";
    }
}

} // namespace
} // namespace kv
