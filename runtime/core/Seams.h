#pragma once
// The seams through which the platform meets time, waiting, randomness and the machine's name.
// Production code reaches them through the process-wide instances below; tests install fakes
// with ScopedSeam so that retries, waits and caches are tested without real sleeping.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time (for time stamps).
    virtual std::chrono::system_clock::time_point now() const = 0;
    // Monotonic time (for time-outs and intervals).
    virtual std::chrono::steady_clock::time_point steadyNow() const = 0;
};

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

// A cryptographically secure source: every descriptor, key and nonce comes from here.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void fill(void* buffer, std::size_t size) = 0;   // throws kv::EOSError when it cannot
    std::uint32_t uniform(std::uint32_t bound);              // in [0, bound), without modulo bias
};

class ComputerNameSource {
public:
    virtual ~ComputerNameSource() = default;
    virtual std::string computerName() const = 0;            // upper case, at most 15 characters
};

Clock& clock();
Sleeper& sleeper();
RandomSource& randomSource();
ComputerNameSource& computerNameSource();

// Installs a replacement for the duration of a scope (tests only); the previous one comes back on
// destruction. Not thread-safe: install before starting threads that use the seam.
template <class Seam>
class ScopedSeam {
public:
    explicit ScopedSeam(Seam& replacement);
    ~ScopedSeam();
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    Seam* previous_;
};

} // namespace kv
