/*
 * Keeps a file of block digests for a key, and an in-memory StoredCipherBlocks set that follows
 * it. Add takes an exclusive lock, reads whatever digests the file gained, and appends only the
 * new ones in one synced write. CarriedBy and Size call Refresh, which stats the path and reads
 * the file again only when its device, inode or size changed. ReadOpen is the single place where
 * bytes become set entries. The read_ field records how far the file has been read, and every
 * member that uses it or the set holds mutex_.
 */
#include "platform/crypto/StoredCipherLedger.h"

#include "platform/crypto/EncryptText.h"
#include "platform/crypto/PemKeys.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

namespace kv {

namespace {

// Written once, at the start of an empty file, and compared whenever a file is read from its
// beginning.
constexpr char kHeader[] = {'K', 'V', 'S', 'T', 'B', 'L', 'K', '1'};
constexpr off_t kHeaderSize = sizeof kHeader;
constexpr off_t kDigestSize = sizeof(StoredCipherBlocks::Digest);

// Closes the file, and so drops its lock, on every way out.
class LedgerDescriptor {
public:
    explicit LedgerDescriptor(int fd) : fd_(fd) {}
    ~LedgerDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    LedgerDescriptor(const LedgerDescriptor&) = delete;
    LedgerDescriptor& operator=(const LedgerDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void refuse(const std::filesystem::path& file, const std::string& why)
{
    crypto::ThrowKeyFileError("El registro de cifrados guardados ", file, " " + why);
}

// The ledger is as secret as the key beside it: whoever may change it may make a stored block
// look new.
void checkSafe(const std::filesystem::path& file, const struct stat& info)
{
    if (!S_ISREG(info.st_mode)) refuse(file, "no es un archivo");
    // 077 covers every group and other permission bit, so any one of them refuses the file; modes
    // 0600 and 0400 pass.
    if ((info.st_mode & 077) != 0) refuse(file, "es accesible para otros usuarios (debe tener permisos 600)");
    if (info.st_uid != ::geteuid() && info.st_uid != 0) refuse(file, "pertenece a otra cuenta");
}

void checkLength(const std::filesystem::path& file, off_t size)
{
    if (size == 0) return;   // made, and not written yet
    // With the 8-byte header and 16-byte digests, a 40-byte file holds two digests, while a
    // 41-byte or 5-byte file is damaged.
    if (size < kHeaderSize || (size - kHeaderSize) % kDigestSize != 0) refuse(file, "está dañado");
    if (static_cast<std::size_t>((size - kHeaderSize) / kDigestSize) > StoredCipherLedger::MaxBlocks)
        refuse(file, "tiene más bloques de los admitidos");
}

void readExactly(const std::filesystem::path& file, int fd, void* into, std::size_t length, off_t at)
{
    auto* bytes = static_cast<unsigned char*>(into);
    while (length > 0) {
        // pread reads at an explicit offset and leaves the descriptor's position alone. A zero
        // return means the file ended early, and it is refused like an error.
        const ssize_t got = ::pread(fd, bytes, length, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) refuse(file, "no se puede leer");
        bytes += got;
        length -= static_cast<std::size_t>(got);
        at += got;
    }
}

void writeExactly(const std::filesystem::path& file, int fd, const std::vector<unsigned char>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) refuse(file, "no se puede escribir");
        done += static_cast<std::size_t>(put);
    }
    // Synced before Append puts the digests in the set, so the set never holds a block that the
    // disk could still lose.
    if (::fsync(fd) != 0) refuse(file, "no se puede escribir");
}

} // namespace

std::filesystem::path StoredCipherLedger::BesideKey(const std::filesystem::path& keyFile)
{
    return std::filesystem::path(keyFile).replace_extension(".stored-blocks");
}

StoredCipherLedger& StoredCipherLedger::Of(const std::filesystem::path& file)
{
    static std::mutex mutex;
    // Entries are never erased and are held by unique_ptr, so a returned reference stays valid for
    // the life of the process. Paths are compared as spelled, so two spellings of one file get two
    // ledgers.
    static std::map<std::filesystem::path, std::unique_ptr<StoredCipherLedger>> ledgers;
    std::lock_guard lock(mutex);
    auto& ledger = ledgers[file];
    if (!ledger) ledger = std::make_unique<StoredCipherLedger>(file);
    return *ledger;
}

StoredCipherLedger::StoredCipherLedger(std::filesystem::path file) : file_(std::move(file)) {}

void StoredCipherLedger::Add(const std::vector<std::string>& stored)
{
    std::lock_guard lock(mutex_);
    // O_APPEND puts each write at the end even when another process has grown the file. O_NOFOLLOW
    // refuses a symbolic link, and a new file is created with mode 0600 less any umask bits.
    const LedgerDescriptor fd(::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    // The lock lasts until fd closes on return and covers both the read and the append, so two
    // processes cannot both find a block missing and both write it.
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX) != 0) refuse(file_, "no se puede abrir");
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) refuse(file_, "no se puede leer");
    // What another process appended is read first, so no block is written twice.
    ReadOpen(fd.get(), info);
    StoredCipherBlocks fresh;
    std::vector<StoredCipherBlocks::Digest> digests;
    for (const std::string& text : stored) {
        if (text.empty()) continue;
        for (const auto& digest : StoredCipherBlocks::DigestsOf(text))
            if (!blocks_.Contains(digest) && fresh.Insert(digest)) digests.push_back(digest);
    }
    if (digests.empty()) return;
    Append(fd.get(), info, digests);
}

void StoredCipherLedger::Append(int fd, const struct stat& info, const std::vector<StoredCipherBlocks::Digest>& digests)
{
    // A file of 56 bytes holds (56 - 8) / 16 = 3 digests; ReadOpen has already checked the length.
    const std::size_t inFile = info.st_size == 0 ? 0 : static_cast<std::size_t>((info.st_size - kHeaderSize) / kDigestSize);
    if (inFile + digests.size() > MaxBlocks) refuse(file_, "está lleno");
    std::vector<unsigned char> bytes;
    if (info.st_size == 0) bytes.assign(std::begin(kHeader), std::end(kHeader));
    for (const auto& digest : digests) bytes.insert(bytes.end(), digest.begin(), digest.end());
    writeExactly(file_, fd, bytes);
    for (const auto& digest : digests) blocks_.Insert(digest);
    // Records the size after the write, so the next Refresh sees the file as unchanged and does
    // not read back these digests.
    read_ = Reading{info.st_dev, info.st_ino, info.st_size + static_cast<off_t>(bytes.size())};
}

bool StoredCipherLedger::CarriedBy(std::string_view given)
{
    std::lock_guard lock(mutex_);
    Refresh();
    return blocks_.CarriedBy(given);
}

std::size_t StoredCipherLedger::Size()
{
    std::lock_guard lock(mutex_);
    Refresh();
    return blocks_.Size();
}

void StoredCipherLedger::Refresh()
{
    struct stat now {};
    // lstat does not follow a symbolic link, so a link at the path will not match the last
    // reading, and the O_NOFOLLOW open below refuses it.
    if (::lstat(file_.c_str(), &now) != 0) {
        if (errno == ENOENT) return;
        refuse(file_, "no se puede leer");
    }
    if (read_ && read_->device == now.st_dev && read_->inode == now.st_ino && read_->size == now.st_size) {
        checkSafe(file_, now);   // the mode or owner may change while the bytes stay
        return;
    }
    const LedgerDescriptor fd(::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) refuse(file_, "no se puede leer");
    // A shared lock: an append under way is read whole or not at all.
    if (::flock(fd.get(), LOCK_SH) != 0) refuse(file_, "no se puede leer");
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) refuse(file_, "no se puede leer");
    ReadOpen(fd.get(), info);
}

void StoredCipherLedger::ReadOpen(int fd, const struct stat& info)
{
    checkSafe(file_, info);
    checkLength(file_, info.st_size);
    const bool sameFile = read_ && read_->device == info.st_dev && read_->inode == info.st_ino;
    // Another file in its place, or one cut short, is read whole; the set keeps what it held.
    off_t from = sameFile && read_->size <= info.st_size ? read_->size : 0;
    if (from == 0 && info.st_size > 0) {
        char header[kHeaderSize];
        readExactly(file_, fd, header, sizeof header, 0);
        if (std::memcmp(header, kHeader, sizeof header) != 0) refuse(file_, "está dañado");
        from = kHeaderSize;
    }
    if (info.st_size > from) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(info.st_size - from));
        readExactly(file_, fd, bytes.data(), bytes.size(), from);
        StoredCipherBlocks::Digest digest;
        // checkLength has made the body a whole number of digests, so each step copies a full 16
        // bytes.
        for (std::size_t at = 0; at < bytes.size(); at += digest.size()) {
            std::memcpy(digest.data(), bytes.data() + at, digest.size());
            blocks_.Insert(digest);
        }
    }
    read_ = Reading{info.st_dev, info.st_ino, info.st_size};
}

} // namespace kv
