#pragma once
// Private to platform/crypto: private keys parsed once per process and kept, for the callers that
// decipher often (a server deciphers every company's password at start-up). An entry is keyed by
// the path and answers only while the file is the same (device, inode, size, modification time);
// a changed or replaced file is read again. A file changed in the last seconds is not kept yet: a
// second change within the file system's timestamp resolution could go unseen. The owner-only rule
// is checked on every use, so a key made readable by others (or given to another account) is
// refused even when it is kept.
// Thread-safe.

#include "platform/crypto/PemKeys.h"

#include <filesystem>
#include <memory>

namespace kv::crypto {

// Throws kv::ECipherError for a missing file, one open to its group or to others, one another
// account owns (neither this process's nor root), or one that holds no usable RSA private key.
std::shared_ptr<EVP_PKEY> keptOwnerOnlyPrivateKey(const std::filesystem::path& file);

} // namespace kv::crypto
