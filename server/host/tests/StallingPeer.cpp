/*
 * Runs the stalling peer. The constructor binds a loopback listener on a kernel-chosen port and
 * starts the acceptor thread. acceptAll gives each connection a list entry and a serve thread.
 * serve takes the connection to the stall point through reachStall, counts it, may drip more reply
 * bytes, and then reads until the connection ends. All counters and the connection list share
 * mutex_, and every change notifies changed_, so the wait methods wake on events. The destructor
 * stops accepting, releases every connection and joins every thread before closing sockets.
 */
#include "server/host/tests/StallingPeer.h"

#include "platform/socket/BlockChannel.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "platform/socket/tests/RawExchange.h"
#include "runtime/com/DispatchTable.h"
#include "server/host/PeerHello.h"
#include "server/host/PeerHelloServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kv::host::testing {
namespace {

// The object the peer makes: it is never called in time anyway.
class Nothing : public DispatchObject {
protected:
    const DispatchTable& dispatchTable() const noexcept override
    {
        // An empty table: no call to this object can be dispatched.
        static const DispatchTableOf<Nothing> table = DispatchTableOf<Nothing>("Test.Nothing");
        return table;
    }
};

// Makes the one object whatever class is asked for.
class NothingInterpreter final : public TDataBlockInterpreter {
public:
    explicit NothingInterpreter(SendDataBlockRef sender)
        : TDataBlockInterpreter(std::move(sender), std::string(),
                                [](const Guid&) -> std::shared_ptr<IDispatchObj> { return std::make_shared<Nothing>(); })
    {
    }
    // Any name yields a Nothing from the constructor's factory, which ignores the class id.
    Variant CreateObjectByName(std::string_view) override { return CreateLocalObject(Guid()); }
};

// A reply far longer than a drip ever sends: only its first bytes go out.
std::vector<std::uint8_t> stalledReply()
{
    // The 4096-character payload makes the reply far longer than its first byte plus any drip, so
    // it never arrives whole.
    return kv::testing::BlockBytes(ResultSig | asPeerHello, {Variant(std::string(4096, 'x'))});
}

// The first byte of a reply's header, and nothing after it (the drip comes later).
void sendOneByte(int fd)
{
    ::send(fd, stalledReply().data(), 1, MSG_NOSIGNAL);
}

} // namespace

StallingPeer::StallingPeer(Stall stall, std::shared_ptr<const PeerKey> key, std::string name, Drip drip)
    : stall_(stall), key_(std::move(key)), name_(std::move(name)), drip_(drip)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(listener_);
        throw std::runtime_error("the stalling peer cannot listen");
    }
    // sin_port was left at 0, so getsockname reads back the port that the kernel chose.
    port_ = ntohs(address.sin_port);
    // The acceptor starts last, once port_ is set and the listener is known to work.
    acceptor_ = std::thread(&StallingPeer::acceptAll, this);
}

StallingPeer::~StallingPeer()
{
    ::shutdown(listener_, SHUT_RDWR);   // wakes the acceptor
    // Joining the acceptor first means no connection is added while release() and the joins walk
    // the list.
    acceptor_.join();
    // release() shuts every connection down, so each serve loop's recv returns and its thread can
    // be joined.
    release();
    for (Connection& connection : connections_) {
        connection.thread.join();
        ::close(connection.fd);
    }
    ::close(listener_);
}

void StallingPeer::acceptAll()
{
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Fails once the destructor shuts the listener down, and that ends the loop.
        if (fd < 0) return;
        std::lock_guard lock(mutex_);
        ++accepted_;
        // A std::list, so the reference handed to each serve thread stays valid while later
        // connections are added.
        Connection& connection = connections_.emplace_back();
        connection.fd = fd;
        connection.thread = std::thread(&StallingPeer::serve, this, std::ref(connection));
        changed_.notify_all();
    }
}

void StallingPeer::serve(Connection& connection)
{
    bool stalled = false;
    try {
        // An exception from reachStall is treated the same as reaching no stall.
        stalled = reachStall(connection.fd);
    } catch (...) {
        // A hello or a request the peer cannot take: no stall to report.
    }
    // A connection that never stalled ends its thread without counting a hang-up; its fd is closed
    // only by the destructor.
    if (!stalled) return;
    {
        std::lock_guard lock(mutex_);
        ++stalled_;
        changed_.notify_all();
    }
    // Silent never drips, and an `every` of zero turns dripping off.
    if (stall_ != Stall::Silent && drip_.every.count() > 0) {
        const std::vector<std::uint8_t> reply = stalledReply();
        // Skips byte 0, which sendOneByte already sent, then sends the next drip_.bytes bytes, one
        // each drip_.every.
        kv::testing::DripBytes(connection.fd, std::span(reply).subspan(1, drip_.bytes), drip_.every);
    }
    char byte = 0;
    // Blocks until the other side hangs up or release() shuts the socket.
    while (::recv(connection.fd, &byte, 1, 0) > 0) {
    }
    std::lock_guard lock(mutex_);
    // Connections ended by release() are not counted, so hungUp_ counts only hang-ups by the other
    // side.
    if (!connection.released) ++hungUp_;
    changed_.notify_all();
}

bool StallingPeer::reachStall(int fd)
{
    auto channel = std::make_shared<BlockChannel>(fd, kDefaultMaxBlockSize);
    // The first block is the hello in every mode; a null block means the connection ended before
    // any block.
    DataBlockRef block = channel->read();
    if (!block) return false;
    if (stall_ == Stall::Silent) return true;
    if (stall_ == Stall::OneByteOfHello) {
        sendOneByte(fd);
        return true;
    }
    // OneByteOfCall from here on: hellos are answered with the key and name, other requests such
    // as creating the object go to the interpreter, and the first invoke stalls.
    PeerHelloServer hello(key_, name_, CallerInfo{});
    NothingInterpreter interpreter(channel);
    for (; block; block = channel->read()) {
        const std::int32_t action = block->Signature() & asMask;
        if (action == asInvoke) {
            sendOneByte(fd);
            return true;
        }
        if (action != asPeerHello) {
            interpreter.InterpretBlock(block);
            continue;
        }
        hello.answer(*block);
        // The answered block is sent back under the reply signature.
        block->SetSignature(ResultSig | asPeerHello);
        channel->Send(block, false);
    }
    // The connection ended before any invoke came.
    return false;
}

std::size_t StallingPeer::accepted() const
{
    std::lock_guard lock(mutex_);
    return accepted_;
}

std::size_t StallingPeer::hungUp() const
{
    std::lock_guard lock(mutex_);
    return hungUp_;
}

bool StallingPeer::waitStalled(std::size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock first, so a count already reached returns true at
    // once; false means `limit` passed first.
    return changed_.wait_for(lock, limit, [&] { return stalled_ >= count; });
}

bool StallingPeer::waitHungUp(std::size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return hungUp_ >= count; });
}

void StallingPeer::release()
{
    std::lock_guard lock(mutex_);
    for (Connection& connection : connections_) {
        // Flagged under the same lock that serve takes after its recv ends, so serve always sees
        // the flag.
        connection.released = true;
        ::shutdown(connection.fd, SHUT_RDWR);
    }
}

} // namespace kv::host::testing
