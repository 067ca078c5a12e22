#pragma once
// What the session record's tests share: a throw-away installation root, descriptors, a key pair
// of tagged descriptors and a VResult.

#include "platform/app/TKvApplication.h"
#include "platform/result/TVarResult.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kv::testing {

// KOVEX_ROOT in a fresh folder, so that the settings, the common data folder and the class
// registrations of a test are its own.
struct ThrowAwayRoot {
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};

    std::filesystem::path common() const
    {
        std::filesystem::path folder = TKvApplication::GetCommonDataFolder("");
        std::filesystem::create_directories(folder);
        return folder;
    }
};

// A plain 70-byte descriptor: installation, server, user and company parts.
inline std::string plainDescriptor(char user)
{
    return "000123/001" + std::string("SRV01") + std::string(15, ' ') + std::string(20, user) + std::string(20, 'c');
}

// A new 2048-bit pair: the private key owner-only.
inline void writeKeyPair(const std::filesystem::path& privateFile, const std::filesystem::path& publicFile)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key) throw std::runtime_error("RSA key generation failed");
    std::filesystem::create_directories(privateFile.parent_path());
    const auto write = [&](const std::filesystem::path& file, bool isPublic) {
        std::FILE* out = std::fopen(file.c_str(), "w");
        if (!out) throw std::runtime_error("cannot write " + file.string());
        const int ok = isPublic ? PEM_write_PUBKEY(out, key)
                                : PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(out);
        if (ok != 1) throw std::runtime_error("cannot write " + file.string());
    };
    write(privateFile, false);
    write(publicFile, true);
    EVP_PKEY_free(key);
    std::filesystem::permissions(privateFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

inline Variant vresultOf(std::int32_t errorType, const char* native)
{
    return TVarResult(errorType, "TalvoSession", "GetAccessInformation", 1005, "", "mensaje", native, "", 0, 0, 'T')
        .ToVResult();
}

} // namespace kv::testing
