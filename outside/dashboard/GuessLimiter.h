#pragma once
// Makes password guessing stop paying. After a few failed sign-ons for one user name, every
// attempt for that name within a back-off window is refused without checking the password; the
// window doubles with each further failure, up to a longest one, and a success clears the name.
// Names are kept whether the data knows them or not, so the refusals do not tell which users
// exist. Nothing waits: a refused attempt is answered at once, and the serving thread is never
// put to sleep. The opening of each window is logged once, with the name but never a password.
// Time comes from the process clock seam. Thread-safe.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace kv::tablero {

struct GuessLimits {
    int freeFailures = 5;                                // failures before the first window opens
    std::chrono::milliseconds firstWindow{1000};         // doubles with each further failure
    std::chrono::milliseconds longestWindow{300000};
    std::size_t maxNames = 10000;                        // names followed at once (memory bound)
};

class GuessLimiter {
public:
    using Log = std::function<void(const std::string&)>;
    // An empty log writes to standard error.
    explicit GuessLimiter(GuessLimits limits, Log log = {});

    // False while the name is inside a back-off window: the attempt is refused unchecked.
    bool Allowed(std::string_view user);
    void Failed(std::string_view user);
    void Succeeded(std::string_view user);

private:
    struct Name {
        int failures = 0;
        std::chrono::steady_clock::time_point lastFailure;
        std::chrono::steady_clock::time_point refusedUntil;
    };
    static std::string keyOf(std::string_view user);
    void makeRoom(std::chrono::steady_clock::time_point now);

    GuessLimits limits_;
    Log log_;
    std::mutex mutex_;
    std::map<std::string, Name> names_;
};

} // namespace kv::tablero
