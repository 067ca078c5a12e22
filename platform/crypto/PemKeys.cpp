/*
 * Reads RSA keys from PEM files. KeyFile loads at most 64 KiB of a file into a string that it
 * wipes when destroyed. readKey passes those bytes to an OpenSSL reader through a memory BIO, then
 * checks that the result is an RSA key of at least MinimumKeyBits bits. Each failure is reported
 * through ThrowKeyFileError. The public and private readers differ only in the PEM call and in the
 * word that names the kind of key.
 */
#include "platform/crypto/PemKeys.h"

#include "platform/crypto/EncryptText.h"
#include "platform/log/LogOnlyDetail.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <fstream>
#include <iterator>
#include <string>

namespace kv::crypto {

namespace {

// A file larger than this is refused before any of it is read, which also keeps the length within
// the int that BIO_new_mem_buf takes.
constexpr std::uintmax_t MaxKeyFileSize = 64 * 1024;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// The file's bytes; the buffer is wiped when the caller is done with it (it may hold a private key).
class KeyFile {
public:
    KeyFile(const std::filesystem::path& file, const char* kind)
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        std::ifstream in(file, std::ios::binary);
        // A missing file fails file_size and an unreadable one fails the open, and both give the
        // same "not found" message.
        if (error || !in)
            ThrowKeyFileError("No se encuentra la clave " + std::string(kind) + " de cifrado ", file, "");
        if (size > MaxKeyFileSize)
            ThrowKeyFileError("La clave " + std::string(kind) + " de cifrado ", file, " no es válida");
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~KeyFile() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
    KeyFile(const KeyFile&) = delete;
    KeyFile& operator=(const KeyFile&) = delete;
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

template <class Reader>
Pkey readKey(const std::filesystem::path& file, const char* kind, Reader reader)
{
    KeyFile content(file, kind);
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(content.bytes().data(), static_cast<int>(content.bytes().size())));
    Pkey key(bio ? reader(bio.get()) : nullptr);
    // Empties OpenSSL's error queue after the parse, so the entries left by a failed parse are not
    // reported later by an unrelated OpenSSL call.
    ERR_clear_error();
    const std::string name = "La clave " + std::string(kind) + " de cifrado ";
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA"))
        ThrowKeyFileError(name, file, " no es una clave RSA válida");
    if (EVP_PKEY_get_bits(key.get()) < MinimumKeyBits)
        ThrowKeyFileError(name, file, " tiene menos de " + std::to_string(MinimumKeyBits) + " bits");
    return key;
}

} // namespace

void ThrowKeyFileError(const std::string& before, const std::filesystem::path& file, const std::string& after)
{
    ThrowWithLogDetail(ECipherError(before + "\"" + file.filename().string() + "\"" + after), "Archivo: " + file.string());
}

Pkey readPublicKey(const std::filesystem::path& file)
{
    return readKey(file, "pública", [](BIO* bio) { return PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr); });
}

Pkey readPrivateKey(const std::filesystem::path& file)
{
    // A key protected by a pass phrase is refused rather than prompting on the terminal.
    static constexpr auto noPassphrase = [](char*, int, int, void*) { return 0; };
    // Because the pass-phrase callback returns 0, PEM_read_bio_PrivateKey fails on an encrypted
    // key, and readKey then reports it as no valid RSA key.
    return readKey(file, "privada", [](BIO* bio) { return PEM_read_bio_PrivateKey(bio, nullptr, noPassphrase, nullptr); });
}

} // namespace kv::crypto
