/*
 * Supplies the production implementations of the four seams and one process-wide pointer for each,
 * which the accessor functions dereference. ScopedSeam swaps a pointer through slot<Seam>() and
 * puts the saved one back on destruction, so replacements nest in stack order. Its members are
 * defined in this file, so it is instantiated here explicitly for exactly the four seam types.
 */
#include "runtime/core/Seams.h"

#include "runtime/core/Exceptions.h"

#include <openssl/rand.h>

#include <cctype>
#include <climits>
#include <thread>
#include <unistd.h>

namespace kv {

namespace {

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
    std::chrono::steady_clock::time_point steadyNow() const override { return std::chrono::steady_clock::now(); }
};

class ThreadSleeper final : public Sleeper {
public:
    void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

class OpenSslRandom final : public RandomSource {
public:
    void fill(void* buffer, std::size_t size) override
    {
        auto* bytes = static_cast<unsigned char*>(buffer);
        while (size > 0) {
            // RAND_bytes takes an int length, so larger requests are split into chunks of at most
            // INT_MAX bytes.
            int chunk = size > INT_MAX ? INT_MAX : int(size);
            // On failure the bytes already written stay in the buffer, and the caller gets
            // EOSError.
            if (RAND_bytes(bytes, chunk) != 1)
                throw EOSError("The system random source failed");
            bytes += chunk;
            size -= std::size_t(chunk);
        }
    }
};

// The short host name in upper case, cut to 15 characters as a NetBIOS name is.
class HostNameSource final : public ComputerNameSource {
public:
    std::string computerName() const override
    {
        char buffer[HOST_NAME_MAX + 1] = {};
        // Passing one byte less than the buffer keeps a final zero, so the string ends even if the
        // name is cut short.
        if (gethostname(buffer, sizeof buffer - 1) != 0)
            return {};
        std::string name(buffer);
        // The name is cut at the first dot, and find returning npos keeps a name that has no dot
        // whole.
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return name.substr(0, 15);
    }
};

SystemClock systemClock;
ThreadSleeper threadSleeper;
OpenSslRandom openSslRandom;
HostNameSource hostNameSource;

Clock* currentClock = &systemClock;
Sleeper* currentSleeper = &threadSleeper;
RandomSource* currentRandom = &openSslRandom;
ComputerNameSource* currentComputerName = &hostNameSource;

// Maps each seam type to its global pointer, so ScopedSeam needs one definition for all four
// types.
template <class Seam> Seam*& slot();
template <> Clock*& slot<Clock>() { return currentClock; }
template <> Sleeper*& slot<Sleeper>() { return currentSleeper; }
template <> RandomSource*& slot<RandomSource>() { return currentRandom; }
template <> ComputerNameSource*& slot<ComputerNameSource>() { return currentComputerName; }

} // namespace

std::uint32_t RandomSource::uniform(std::uint32_t bound)
{
    // A bound of 0 or 1 has only the answer 0 and draws no randomness.
    if (bound <= 1)
        return 0;
    // Rejection sampling: the lowest 2^32 mod bound values would make some results more likely.
    const std::uint32_t limit = std::uint32_t(-bound) % bound;
    for (;;) {
        std::uint32_t r;
        fill(&r, sizeof r);
        if (r >= limit)
            return r % bound;
    }
}

Clock& clock() { return *currentClock; }
Sleeper& sleeper() { return *currentSleeper; }
RandomSource& randomSource() { return *currentRandom; }
ComputerNameSource& computerNameSource() { return *currentComputerName; }

template <class Seam>
ScopedSeam<Seam>::ScopedSeam(Seam& replacement) : previous_(slot<Seam>())
{
    slot<Seam>() = &replacement;
}

template <class Seam>
ScopedSeam<Seam>::~ScopedSeam()
{
    slot<Seam>() = previous_;
}

template class ScopedSeam<Clock>;
template class ScopedSeam<Sleeper>;
template class ScopedSeam<RandomSource>;
template class ScopedSeam<ComputerNameSource>;

} // namespace kv
