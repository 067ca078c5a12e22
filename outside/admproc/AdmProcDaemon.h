#pragma once
// kvadmprocd's listener: a Unix socket (mode 0600) that only this account's processes may use,
// as the kernel reports the peer (SO_PEERCRED); another account's peer is answered with an error
// and closed. Each accepted connection is served on a thread of its own by its own interpreter,
// which makes the class "KvAdmProc.Procesos" by its program id (ignoring ASCII case) or class id,
// and nothing else. A connection's objects go when it ends.

#include "outside/admproc/AdmProcSettings.h"
#include "outside/admproc/TAdmProcServer.h"
#include "runtime/core/Exceptions.h"

#include <atomic>
#include <list>
#include <thread>

namespace kv::admproc {

KV_EXCEPTION_CLASS(EAdmProcStart, Exception);

class AdmProcDaemon {
public:
    // Listens at once. EAdmProcStart when the socket cannot be made or another daemon answers at
    // it (a stale socket file is replaced).
    explicit AdmProcDaemon(AdmProcSettings settings);
    // Ends every connection and removes the socket file.
    ~AdmProcDaemon();
    AdmProcDaemon(const AdmProcDaemon&) = delete;
    AdmProcDaemon& operator=(const AdmProcDaemon&) = delete;

    // Accepts until requestStop.
    void serve();
    void requestStop() noexcept;

private:
    struct Connection {
        int fd = -1;
        std::atomic<bool> finished{false};
        std::thread thread;
    };

    void accept();
    void refuse(int fd, const std::string& message) noexcept;
    void reapFinished();

    AdmProcSettings settings_;
    int listener_ = -1;
    int wake_ = -1;   // an eventfd that ends the accept loop
    std::list<Connection> connections_;
};

} // namespace kv::admproc
