/*
 * Writes the files the system-information tests rely on. These are Services.Ini content, a channel
 * key under the common data folder and an RSA key pair as PEM files. The key files end up readable
 * and writable by the owner only.
 */
#include "platform/sysinfo/tests/SysInfoTestSupport.h"

#include "runtime/ini/IniFile.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace kv::sysinfo::testing {

namespace {

// Parent folders are made first. The mode is narrowed only after the stream is closed, at the end
// of the full expression.
void writeOwnerOnly(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace

void SysInfoFixture::writeServicesIni(const std::string& content) const
{
    // Makes no folders; if the ini's folder is missing, the stream fails and nothing is written.
    std::ofstream(ServicesIniPath(), std::ios::binary | std::ios::trunc) << content;
}

std::filesystem::path SysInfoFixture::writeChannelKey(const std::string& hex, const char* name) const
{
    const auto file = common() / name;
    // The hex text is stored on one line ending in a newline.
    writeOwnerOnly(file, hex + "\n");
    return file;
}

void WriteRsaKeyPair(const std::filesystem::path& privateFile, const std::filesystem::path& publicFile)
{
    // A fresh 2048-bit key is generated on each call, so each call writes a new pair.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key) throw std::runtime_error("EVP_RSA_gen failed");
    std::filesystem::create_directories(privateFile.parent_path());
    std::filesystem::create_directories(publicFile.parent_path());
    FILE* out = std::fopen(privateFile.c_str(), "wb");
    // The private key is written with no cipher and no passphrase.
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    std::filesystem::permissions(privateFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    out = std::fopen(publicFile.c_str(), "wb");
    PEM_write_PUBKEY(out, key);
    std::fclose(out);
    // One key object gives both files, so they form a matching pair; it is freed once both are
    // written.
    EVP_PKEY_free(key);
}

} // namespace kv::sysinfo::testing
