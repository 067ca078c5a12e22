#pragma once
// The thread that sends one usage ping and ends. It holds only its own copies (version, text,
// settings file, endpoint). When the ping service answers "done", today's day number is written to
// FechaUltimoPing of [Ping] and "Ping Kovex exitoso." is logged (T_AUDI); any failure logs
// "Error en ping: " and its message (#EXCEP) and writes nothing, so the next start tries again.
// The ping text itself is never logged.
//
// The call is an HTTP(S) POST through Qt Network on the thread's own event loop (certificates are
// checked as Qt checks them by default); it gives up after TransferTimeout. Terminate() aborts it;
// the destructor terminates and waits at most StopWait, then lets the thread finish on its own
// (it touches nothing the owner frees).

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace kv::launcher {

class TPingClientThread {
public:
    static constexpr std::chrono::milliseconds TransferTimeout{30000};
    static constexpr std::chrono::milliseconds StopWait{3000};

    struct Job {
        std::string version;
        std::string text;
        std::filesystem::path settingsFile;
        std::string endpoint;   // the full URL of "/brping/Bin"
    };

    explicit TPingClientThread(Job job);   // starts at once
    ~TPingClientThread();
    TPingClientThread(const TPingClientThread&) = delete;
    TPingClientThread& operator=(const TPingClientThread&) = delete;

    void Terminate();
    // True when the thread ended within `timeout`.
    bool WaitFor(std::chrono::milliseconds timeout);
    // After the end: whether the ping got through, and the failure's message when not.
    bool Succeeded() const;
    std::string ErrorMessage() const;

    // What the object and its running thread share (the thread keeps it alive).
    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace kv::launcher
