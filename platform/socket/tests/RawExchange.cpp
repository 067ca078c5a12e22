/*
 * Builds raw protocol bytes, opens Unix-socket client connections and runs one-shot exchanges for
 * tests. ExchangeRaw sends bytes on a connected descriptor, gathers replies until a deadline and
 * splits them into whole blocks with blocksOf. DripBytes trickles bytes one at a time instead.
 * ExchangeRaw closes the descriptor it is given, and connected closes one that fails to connect.
 */
#include "platform/socket/tests/RawExchange.h"

#include "platform/socket/VariantCodec.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kv::testing {
namespace {

// Takes ownership of fd, which may be -1 from a failed socket(). It answers fd once connected, or
// closes it and answers -1, so callers never close on failure.
int connected(int fd, const sockaddr* address, socklen_t size)
{
    if (fd >= 0 && ::connect(fd, address, size) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// The whole blocks at the front of `bytes`; a partial one at the end is left out.
std::vector<DataBlockRef> blocksOf(const std::vector<std::uint8_t>& bytes)
{
    std::vector<DataBlockRef> blocks;
    std::size_t at = 0;
    while (bytes.size() - at >= TDataBlock::kHeaderSize) {
        std::int32_t size = 0;
        // The size field sits 4 bytes into the header, in host byte order. A size of 10 makes the
        // block the header plus 10 payload bytes.
        std::memcpy(&size, bytes.data() + at + 4, 4);
        // A negative size counts as 0, so such a block is the header alone and the scan goes on
        // past it.
        const std::size_t whole = TDataBlock::kHeaderSize + static_cast<std::size_t>(std::max(size, 0));
        if (bytes.size() - at < whole) break;
        DataBlockRef block = TDataBlock::Create();
        block->InitFromBuffer(bytes.data() + at, whole, true);
        blocks.push_back(block);
        at += whole;
    }
    return blocks;
}

} // namespace

std::vector<std::uint8_t> BlockBytes(std::int32_t signature, const std::vector<Variant>& values)
{
    DataBlockRef block = TDataBlock::Create();
    block->SetSignature(signature);
    for (const Variant& value : values) WriteVariant(*block, value, nullptr);
    const auto stream = block->Stream();
    return {stream->begin(), stream->end()};
}

int ConnectUnix(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must both fit in sun_path, so a path exactly sun_path long
    // is refused too.
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return connected(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), reinterpret_cast<const sockaddr*>(&address),
                     sizeof address);
}

RawAnswer ExchangeRaw(int fd, const std::vector<std::uint8_t>& bytes, std::chrono::milliseconds limit,
                      std::size_t blocksWanted)
{
    RawAnswer answer;
    if (fd < 0) return answer;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<std::uint8_t> received;
    if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        for (;;) {
            // Rounding up turns a remaining fraction of a millisecond into a 1 ms wait. A 0 ms
            // poll would end the read early.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            pollfd ready{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) break;
            std::uint8_t buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                answer.hungUp = n == 0 || errno == ECONNRESET;
                break;
            }
            received.insert(received.end(), buffer, buffer + n);
            // The whole buffer is re-split after each read, so a block arriving over several reads
            // counts only once it is complete.
            if (blocksWanted > 0 && blocksOf(received).size() >= blocksWanted) break;
        }
    }
    ::close(fd);
    answer.blocks = blocksOf(received);
    return answer;
}

std::size_t DripBytes(int fd, std::span<const std::uint8_t> bytes, std::chrono::milliseconds every,
                      const std::atomic<bool>* stop)
{
    std::size_t sent = 0;
    for (const std::uint8_t byte : bytes) {
        // The wait between bytes is a wait for the other side's hang-up, so a cut ends the drip at once.
        pollfd hangUp{fd, POLLRDHUP, 0};
        if (::poll(&hangUp, 1, static_cast<int>(every.count())) != 0 || (stop && *stop)) break;
        // MSG_DONTWAIT makes a full send buffer end the drip instead of blocking past the stop and
        // hang-up checks.
        if (::send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) break;
        ++sent;
    }
    return sent;
}

std::string ErrorText(const DataBlockRef& block)
{
    // Only a block whose signature is exactly ResultSig | asError counts. A null block, or one
    // with any other bits set, gives "".
    if (!block || block->Signature() != (ResultSig | asError)) return "";
    return VarToStr(ReadVariant(*block, nullptr));
}

} // namespace kv::testing
