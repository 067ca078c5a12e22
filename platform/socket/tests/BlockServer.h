#pragma once
// A server of the socket protocol for the connection tests: it listens on 127.0.0.1 (an
// ephemeral port) or on a Unix socket in a throw-away folder and serves one connection at a time
// on its own thread, with an interpreter that makes the test application object. A script may
// take the place of the interpreter to answer with raw bytes. Every wait is bounded.

#include "platform/socket/TDataBlockInterpreter.h"
#include "runtime/com/DispatchTable.h"
#include "runtime/variant/Object.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::testing {

const Guid kAppClass = Guid::parse("{5A1D2E30-3333-4C6B-9E0A-00A0C91E6BF1}");

// The application object: Echo(x) -> x; Swap(var text) -> old length, text becomes "nuevo:" +
// old; Fail() raises "Falló la operación"; Poke(object) sets the object's Value to 7 and returns
// its Value + 1 (a call back to the caller's side while the caller waits).
class AppObject : public DispatchObject, public Object {
public:
    std::string className() const override { return "AppObject"; }

protected:
    const DispatchTable& dispatchTable() const noexcept override;
};

// A caller-side object the server can call back: Value, a property.
class Probe : public DispatchObject, public Object {
public:
    std::int32_t value = 0;
    std::string className() const override { return "Probe"; }

protected:
    const DispatchTable& dispatchTable() const noexcept override;
};

// Registers Test.App (creatable over sockets) in the current ClassesRoot hive.
void registerAppClass();

// Reads exactly `size` bytes within two seconds; false on end of stream or time-out.
bool readFor(int fd, void* buffer, std::size_t size);
void writeBytes(int fd, const void* data, std::size_t size);
// Reads one whole block and drops it; false when none came. A script reads the request whole
// before it answers, so that its close does not reset the connection under unread bytes.
bool skipBlock(int fd);
// The bytes of a block: signature, size field, payload.
std::vector<std::uint8_t> rawBlock(std::int32_t signature, std::int32_t sizeField, std::vector<std::uint8_t> payload = {});

class BlockServer {
public:
    using Script = std::function<void(int fd)>;

    // Listens on a Unix socket at `unixPath`, or on TCP when it is empty. `factory` makes the
    // objects a client creates; empty: the test application object only.
    explicit BlockServer(std::string unixPath = {}, Script script = {}, LocalObjectFactory factory = {});
    ~BlockServer();
    BlockServer(const BlockServer&) = delete;
    BlockServer& operator=(const BlockServer&) = delete;

    int port() const noexcept { return port_; }
    // Waits (bounded) until `count` connections have ended on the server's side.
    bool waitConnectionsEnded(int count, std::chrono::milliseconds limit = std::chrono::seconds(5));
    // The signatures of the blocks the server received, in order.
    std::vector<std::int32_t> received();

private:
    void run();
    void serve(int fd);

    std::string unixPath_;
    Script script_;
    LocalObjectFactory factory_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable ended_;
    int connectionsEnded_ = 0;
    std::vector<std::int32_t> received_;
    std::thread thread_;
};

} // namespace kv::testing
