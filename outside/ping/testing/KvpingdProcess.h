#pragma once
// Test support: kvpingd started for real on an ephemeral loopback port with its log in a temporary
// folder, stopped by its pid; and a raw HTTP exchange for what a client would never send.

#include "runtime/os/testing/ListeningProcess.h"

#include <memory>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kv::ping::testing {

class KvpingdProcess {
public:
    // `program` is kvpingd's path; `arguments` go after "--port 0 --log <file>".
    explicit KvpingdProcess(const std::string& program, std::vector<std::string> arguments = {});
    ~KvpingdProcess();
    KvpingdProcess(const KvpingdProcess&) = delete;
    KvpingdProcess& operator=(const KvpingdProcess&) = delete;

    int port() const { return process_->port(); }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port()); }
    // The lines of its ping log so far.
    std::vector<std::string> logLines() const;
    void stop() { process_->stop(); }

private:
    std::filesystem::path folder_;
    std::unique_ptr<os::testing::ListeningProcess> process_;
};

// A port on loopback where nothing listens (bound, then closed).
int ClosedPort();

// Sends the bytes to 127.0.0.1:port and reads until the server closes (at most 10 s).
std::string RawExchange(int port, std::string_view request);

} // namespace kv::ping::testing
