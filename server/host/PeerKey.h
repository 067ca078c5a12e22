#pragma once
// The key the daemons of one installation share to recognise each other. It lives in a file of
// the daemon's account that nobody else may read or write (mode 0600 or 0400), as one line of
// hexadecimal digits: at least 32 bytes of key (64 digits), at most 512. Blanks around the line
// are ignored. The bytes are wiped when the key goes.

#include "server/host/HostSettings.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace kv::host {

class PeerKey {
public:
    static constexpr std::size_t kMinBytes = 32;
    static constexpr std::size_t kMaxBytes = 512;

    // Raises EHostSettings naming the file (never its content) when it cannot be read, is not a
    // regular file, belongs to another account, is open to group or others, or holds no key.
    static PeerKey fromFile(const std::filesystem::path& path);
    // For tests and callers that hold the bytes already; EHostSettings when too short.
    explicit PeerKey(std::vector<std::uint8_t> bytes);
    ~PeerKey();
    PeerKey(PeerKey&& other) noexcept = default;
    PeerKey& operator=(PeerKey&&) = delete;
    PeerKey(const PeerKey&) = delete;
    PeerKey& operator=(const PeerKey&) = delete;

    std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace kv::host
