// Where the sibling programs' public key is looked for, and the error when it is not there.

#include "platform/crypto/EncryptText.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

namespace fs = std::filesystem;
using os::testing::ScopedEnv;

// KOVEX_SIBLING_KEY wins when it is set and non-empty; when it is empty it counts as absent and
// the path falls back to KOVEX_ROOT/keys; with no root, it falls back to /etc/kovex/keys.
TEST(SiblingKeyPath, EnvironmentThenInstallationRootThenSystemFolder)
{
    ScopedEnv root("KOVEX_ROOT", "/srv/kovex");
    {
        ScopedEnv key("KOVEX_SIBLING_KEY", "/opt/claves/hermanos.pem");
        EXPECT_EQ(SiblingPublicKeyPath(), "/opt/claves/hermanos.pem");
    }
    {
        ScopedEnv key("KOVEX_SIBLING_KEY", "");
        EXPECT_EQ(SiblingPublicKeyPath(), "/srv/kovex/keys/sibling-public.pem");
    }
    // Each ScopedEnv restores the variable when its block ends, so this one and noRoot last until
    // the test ends.
    ScopedEnv key("KOVEX_SIBLING_KEY", std::nullopt);
    EXPECT_EQ(SiblingPublicKeyPath(), "/srv/kovex/keys/sibling-public.pem");
    ScopedEnv noRoot("KOVEX_ROOT", std::nullopt);
    EXPECT_EQ(SiblingPublicKeyPath(), "/etc/kovex/keys/sibling-public.pem");
}

TEST(SiblingKeyPath, InstalledKeyIsUsedAndMissingOneIsAnError)
{
    os::testing::TempFolder temp;
    // With the root pointed at an empty temp folder, no key is found before the copy.
    ScopedEnv root("KOVEX_ROOT", temp.path().string());
    ScopedEnv key("KOVEX_SIBLING_KEY", std::nullopt);
    const fs::path installed = temp.path() / "keys" / "sibling-public.pem";
    try {
        // With no key argument, EncryptText finds its key through SiblingPublicKeyPath, and the
        // message names only the file, not its folder.
        EncryptText("x");
        ADD_FAILURE() << "no error without a key";
    } catch (const ECipherError& e) {
        EXPECT_EQ(e.Message(), "No se encuentra la clave pública de cifrado \"sibling-public.pem\"");
    }
    fs::create_directories(installed.parent_path());
    fs::copy_file(fs::path(KV_DEMO_KEYS) / "sibling-public.pem", installed);
    EXPECT_EQ(DecryptText(EncryptText("hola"), fs::path(KV_DEMO_KEYS) / "sibling-private.pem"), "hola");
}

} // namespace
} // namespace kv
