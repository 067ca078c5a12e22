#pragma once
// The service's listening Unix socket. Any local account may connect (the socket file is 0666);
// who connected comes from the peer credentials, and the channel key decides whom the service
// serves. A socket file left by a service that is gone is replaced; a socket another service still
// answers on, or a file of any other kind (a link included), is left alone and the start fails.
// The file is removed when the listener closes, unless another file has taken its place.

#include <filesystem>
#include <sys/types.h>

namespace kv::sysinfo {

class LocalListener {
public:
    // Binds and listens, non-blocking. Throws kv::ESocketError.
    explicit LocalListener(std::filesystem::path path);
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

private:
    void removeOwnFile() noexcept;

    std::filesystem::path path_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace kv::sysinfo
