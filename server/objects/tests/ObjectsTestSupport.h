/*
 * Test helpers: writeKeyPair generates one RSA key and writes its private and public halves as PEM
 * files into a folder, and FixedComputerName is a ComputerNameSource that returns a name fixed at
 * construction or throws on every call.
 */
#pragma once
// The shared throw-away folder, RSA key pairs written into it, and a computer name the tests choose.

#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kv::objects::testing {

using kv::testing::TempFolder;

// Writes "<stem>-private.pem" (owner-only) and "<stem>-public.pem" of a new 2048-bit pair.
inline void writeKeyPair(const std::filesystem::path& folder, const std::string& stem)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key) throw std::runtime_error("RSA key generation failed");
    const auto write = [&](const std::filesystem::path& file, bool isPublic) {
        std::FILE* out = std::fopen(file.c_str(), "w");
        if (!out) throw std::runtime_error("cannot write " + file.string());
        const int ok = isPublic ? PEM_write_PUBKEY(out, key) : PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
        // The file is closed before the result is checked, so a failed PEM write still releases
        // the handle before throwing.
        std::fclose(out);
        if (ok != 1) throw std::runtime_error("cannot write " + file.string());
    };
    write(folder / (stem + "-private.pem"), false);
    write(folder / (stem + "-public.pem"), true);
    EVP_PKEY_free(key);
    // Permissions are narrowed only after both files exist, leaving the private file to its owner
    // alone.
    std::filesystem::permissions(folder / (stem + "-private.pem"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

class FixedComputerName : public ComputerNameSource {
public:
    explicit FixedComputerName(std::string name, bool fails = false) : name_(std::move(name)), fails_(fails) {}
    std::string computerName() const override
    {
        // With fails set, every call throws, so tests can reach the path where the computer name
        // cannot be read.
        if (fails_) throw EOSError("gethostname failed", 5);
        return name_;
    }

private:
    std::string name_;
    bool fails_;
};

} // namespace kv::objects::testing
