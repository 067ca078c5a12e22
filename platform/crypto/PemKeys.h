#pragma once
// Private to platform/crypto: RSA keys read from PEM files, owned by a smart pointer.

#include <openssl/evp.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kv::crypto {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

inline constexpr int MinimumKeyBits = 2048;

// An ECipherError about a key file, `before` "name" `after`: callers see the file's name alone (a
// caller with no sign-on learns nothing of the server's folders), the log the whole path.
[[noreturn]] void ThrowKeyFileError(const std::string& before, const std::filesystem::path& file,
                                    const std::string& after);

// Throw kv::ECipherError when the file is missing or holds no RSA key of at least 2048 bits.
Pkey readPublicKey(const std::filesystem::path& file);
Pkey readPrivateKey(const std::filesystem::path& file);

} // namespace kv::crypto
