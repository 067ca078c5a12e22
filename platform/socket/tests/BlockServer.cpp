/*
 * The protocol's test server runs on its own thread and accepts one connection at a time. It
 * either hands the socket to a script or reads whole blocks and passes each one to an interpreter.
 * Every read goes through readFor, so each is bounded by kReadLimit. ServerLink sends the
 * interpreter's outgoing blocks; while a reply is awaited, it serves any client requests that
 * arrive first through the same interpreter. The received signatures and the count of ended
 * connections are kept under mutex_, so a test thread can query them while run goes on.
 */
#include "platform/socket/tests/BlockServer.h"

#include "platform/socket/SocketErrors.h"
#include "runtime/com/ComClassRegistry.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kv::testing {

namespace {

// Each poll waits at most this long, so every loop rechecks stop_ or its deadline at least this
// often.
constexpr int kPollMs = 20;
// The deadline covers a whole readFor call, not each recv.
constexpr auto kReadLimit = std::chrono::seconds(2);

struct PeerClosed : std::runtime_error {
    PeerClosed() : std::runtime_error("peer closed") {}
};

// Reads one whole block, or raises PeerClosed.
DataBlockRef readBlock(int fd)
{
    // The header is 8 bytes: the signature, then a 32-bit size field giving the payload length,
    // copied in host byte order.
    std::uint8_t header[8];
    if (!readFor(fd, header, sizeof header)) throw PeerClosed();
    std::int32_t size;
    std::memcpy(&size, header + 4, 4);
    // A negative size, or one above 1 << 24 (16,777,216 bytes), is refused as a closed peer before
    // anything is allocated; a size field of -1 raises PeerClosed.
    if (size < 0 || size > (1 << 24)) throw PeerClosed();
    std::vector<std::uint8_t> bytes(header, header + 8);
    bytes.resize(8 + static_cast<std::size_t>(size));
    if (!readFor(fd, bytes.data() + 8, static_cast<std::size_t>(size))) throw PeerClosed();
    DataBlockRef block = TDataBlock::Create();
    block->InitFromBuffer(bytes.data(), bytes.size(), true);
    return block;
}

// The server side's sender: a reply awaited from the client is read here, and the client's
// requests that come first are served on the way.
class ServerLink : public ISendDataBlock {
public:
    ServerLink(int fd, std::function<void(std::int32_t)> record) : fd_(fd), record_(std::move(record)) {}
    TDataBlockInterpreter* interpreter = nullptr;

    // When it waits, every block read is recorded. A reply signature ends the wait; any other
    // block is a request and is interpreted here, and it may itself call Send again. `interpreter`
    // must be set before a waiting Send, because it is dereferenced.
    DataBlockRef Send(const DataBlockRef& block, bool waitForResult) override
    {
        const auto stream = block->Stream();
        writeBytes(fd_, stream->data(), stream->size());
        if (!waitForResult) return nullptr;
        for (;;) {
            DataBlockRef next = readBlock(fd_);
            record_(next->Signature());
            if (IsReplySignature(next->Signature())) return next;
            interpreter->InterpretBlock(next);
        }
    }

private:
    int fd_;
    std::function<void(std::int32_t)> record_;
};

// Only kAppClass yields an object; any other class id gets null.
std::shared_ptr<IDispatchObj> makeAppObject(const Guid& clsid)
{
    return clsid == kAppClass ? std::make_shared<AppObject>() : nullptr;
}

} // namespace

const DispatchTable& AppObject::dispatchTable() const noexcept
{
    // The function-local static is built once on first use and shared by every AppObject.
    static const DispatchTableOf<AppObject> table =
        DispatchTableOf<AppObject>("Test.App")
            .method(1, "Echo", 1, [](AppObject&, const DispatchArgs& args) { return args[0]; })
            .method(2, "Swap", 1,
                    [](AppObject&, const DispatchArgs& args) {
                        const std::string old = args.get<std::string>(0);
                        // Given "ab", the by-reference argument becomes "nuevo:ab" and the call
                        // returns 2.
                        args.setOut(0, Variant("nuevo:" + old));
                        return static_cast<std::int32_t>(old.size());
                    })
            .method(3, "Fail", 0,
                    [](AppObject&, const DispatchArgs&) -> Variant {
                        throw EOleSysError("Falló la operación", static_cast<HResult>(0x80040123u));
                    })
            .method(4, "Poke", 1, [](AppObject&, const DispatchArgs& args) {
                // Both property calls travel back to the caller's side while the caller still
                // waits on Poke; after Value is set to 7, the call returns 8.
                auto target = std::dynamic_pointer_cast<IDispatchObj>(args[0].toObject());
                invokeByName(*target, "Value", DISPATCH_PROPERTYPUT, std::array{Variant(7)});
                return Variant(invokeByName(*target, "Value", DISPATCH_PROPERTYGET).toInt32() + 1);
            });
    return table;
}

const DispatchTable& Probe::dispatchTable() const noexcept
{
    static const DispatchTableOf<Probe> table = DispatchTableOf<Probe>("Test.Probe").property<std::int32_t>(
        1, "Value", &Probe::value, [](Probe& p, std::int32_t v) { p.value = v; });
    return table;
}

void registerAppClass()
{
    ComClass info{kAppClass, "Test.App", "Test.App", std::nullopt, "Neutral", true, {}};
    info.factory = [] { return std::make_shared<AppObject>(); };
    ComClassRegistry::writeRegistration(info, "/opt/test.so");
}

bool readFor(int fd, void* buffer, std::size_t size)
{
    auto* p = static_cast<std::uint8_t*>(buffer);
    const auto deadline = std::chrono::steady_clock::now() + kReadLimit;
    // A poll that times out or fails only rechecks the deadline. A recv of 0 (end of stream) or an
    // error returns false, and a short read advances and keeps going.
    while (size > 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, kPollMs) <= 0) continue;
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool skipBlock(int fd)
{
    try {
        readBlock(fd);
        return true;
    } catch (const PeerClosed&) {
        return false;
    }
}

void writeBytes(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into PeerClosed instead of a SIGPIPE that
        // would end the test program.
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) throw PeerClosed();
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The size field is separate from the payload, so a test can send a header whose length disagrees
// with the bytes that follow.
std::vector<std::uint8_t> rawBlock(std::int32_t signature, std::int32_t sizeField, std::vector<std::uint8_t> payload)
{
    std::vector<std::uint8_t> bytes(8);
    std::memcpy(bytes.data(), &signature, 4);
    std::memcpy(bytes.data() + 4, &sizeField, 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

BlockServer::BlockServer(std::string unixPath, Script script, LocalObjectFactory factory)
    : unixPath_(std::move(unixPath)), script_(std::move(script)), factory_(factory ? std::move(factory) : makeAppObject)
{
    if (unixPath_.empty()) {
        // Binding to port 0 (sockaddr_in{} leaves it zero) takes an ephemeral port; getsockname
        // then reads back the one assigned.
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("bind failed");
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    } else {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying at most size - 1 bytes into a zeroed address keeps the path terminated; longer
        // paths are truncated.
        std::strncpy(address.sun_path, unixPath_.c_str(), sizeof address.sun_path - 1);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("bind failed");
    }
    ::listen(listener_, 8);
    // The thread starts only after the listener is bound and listening.
    thread_ = std::thread(&BlockServer::run, this);
}

BlockServer::~BlockServer()
{
    // run sees stop_ within kPollMs, or once the connection it is serving ends.
    stop_ = true;
    thread_.join();
    ::close(listener_);
    if (!unixPath_.empty()) ::unlink(unixPath_.c_str());
}

void BlockServer::run()
{
    while (!stop_) {
        pollfd ready{listener_, POLLIN, 0};
        if (::poll(&ready, 1, kPollMs) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Any exception from the script or from serving, such as PeerClosed, ends only this
        // connection.
        try {
            if (script_)
                script_(fd);
            else
                serve(fd);
        } catch (...) {
        }
        ::close(fd);
        {
            // The count rises only after close, so a test waiting on it knows the server's end of
            // the socket is shut.
            std::lock_guard lock(mutex_);
            ++connectionsEnded_;
        }
        ended_.notify_all();
    }
}

void BlockServer::serve(int fd)
{
    auto record = [this](std::int32_t signature) {
        std::lock_guard lock(mutex_);
        received_.push_back(signature);
    };
    auto link = std::make_shared<ServerLink>(fd, record);
    TDataBlockInterpreter interpreter(link, "Sockets", factory_);
    // The link needs the interpreter before any block is interpreted, since a waiting Send
    // forwards requests to it.
    link->interpreter = &interpreter;
    // Served until the client closes, or for as long as it stays silent within the read limit
    // while the server is being stopped.
    while (!stop_) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, kPollMs) <= 0) continue;
        // When the client closes, readBlock raises PeerClosed, which ends serve through run's
        // catch.
        DataBlockRef block = readBlock(fd);
        record(block->Signature());
        interpreter.InterpretBlock(block);
    }
}

bool BlockServer::waitConnectionsEnded(int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wake-ups; the call returns false if `limit` passes
    // first.
    return ended_.wait_for(lock, limit, [&] { return connectionsEnded_ >= count; });
}

std::vector<std::int32_t> BlockServer::received()
{
    std::lock_guard lock(mutex_);
    // A copy is returned, taken under the lock, so the caller never reads the vector while the
    // server thread appends to it.
    return received_;
}

} // namespace kv::testing
