#pragma once
// Encryption of short texts for the sibling programs of the suite: the launcher passes values to
// them (on their command lines) in a form that only the holder of the private key reads.
//
// RSA with OAEP padding (SHA-256 for the hash and the mask) under the deployment's public key.
// The text is cut into blocks of at most (key bytes - 66) bytes (190 for a 2048-bit key), never
// truncated; an empty text is one empty block. Each block's cipher text is written in base64
// (standard alphabet, with padding) and the blocks are joined by ".", so the result is printable
// ASCII without blanks, quotes or NUL. See README.md for the format.

#include "runtime/core/Exceptions.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

// A missing, unreadable or unsuitable key, or a text that does not decrypt.
KV_EXCEPTION_CLASS(ECipherError, Exception);

// KOVEX_SIBLING_KEY when set; otherwise <KOVEX_ROOT, or /etc/kovex>/keys/sibling-public.pem.
std::filesystem::path SiblingPublicKeyPath();

// Encrypts under the key at SiblingPublicKeyPath(). Throws kv::ECipherError when the key is
// missing, is not an RSA public key in PEM form or has fewer than 2048 bits.
std::string EncryptText(std::string_view Text);
std::string EncryptText(std::string_view Text, const std::filesystem::path& publicKeyFile);

// The plain text of EncryptText's result under the matching private key (PEM). Throws
// kv::ECipherError for a missing or unsuitable key and for a text that does not decrypt with it.
std::string DecryptText(std::string_view Encrypted, const std::filesystem::path& privateKeyFile);

// DecryptText for a deployment's private key, which must be readable by its owner only: a file open
// to its group or to others is an ECipherError, checked on every call. The parsed key is kept by the
// process and read again when the file changes, so callers that decipher often pay for it once.
std::string DecryptTextWithOwnerOnlyKey(std::string_view Encrypted, const std::filesystem::path& privateKeyFile);

// The number of "."-joined blocks of an enciphered text (one for an empty text): each costs a
// private-key operation to decipher.
std::size_t CipherBlockCount(std::string_view Encrypted);

// DecryptTextWithOwnerOnlyKey for text from a caller: a text of more than maxBlocks blocks is an
// ECipherError before anything is deciphered, so a caller cannot buy the server's time by the block.
std::string DecryptTextWithOwnerOnlyKey(std::string_view Encrypted, const std::filesystem::path& privateKeyFile,
                                        std::size_t maxBlocks);

// The same clear text enciphered afresh under the public half of the owner-only private key: a server
// stores this in place of what a caller sent, so the bytes it stores were never on the wire and no
// client holds them. At most maxBlocks blocks are taken, as DecryptTextWithOwnerOnlyKey does.
std::string ReencipherWithOwnerOnlyKey(std::string_view Encrypted, const std::filesystem::path& privateKeyFile,
                                       std::size_t maxBlocks);

// The most text bytes one block carries under the smallest key accepted (2048 bits), and so the most
// blocks a text of `textBytes` bytes takes under any accepted key: the cap for a field whose clear
// text has a known longest length.
inline constexpr std::size_t SmallestKeyBlockBytes = 256 - 66;
constexpr std::size_t CipherBlocksFor(std::size_t textBytes)
{
    return textBytes == 0 ? 1 : (textBytes + SmallestKeyBlockBytes - 1) / SmallestKeyBlockBytes;
}

// Whether a block of `a` is also a block of `b`, blocks compared as the bytes their base64 stands for
// (so another spelling of the same bytes is the same block); a block that is no base64 is compared as
// written. Nothing is deciphered. Enciphering pads each block at random, so two texts enciphered apart
// never share a block: a text that shares one with a stored cipher text is a copy of it.
bool SharesCipherBlock(std::string_view a, std::string_view b);

} // namespace kv
