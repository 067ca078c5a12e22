/*
 * Exercises the seams with hand-made fakes: scoped replacement and restore, rejection in uniform,
 * and the real random and computer-name sources.
 */
#include "runtime/core/Seams.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>

namespace kv {
namespace {

class CountingSleeper : public Sleeper {
public:
    void sleep(std::chrono::milliseconds d) override { total += d; }
    std::chrono::milliseconds total{0};
};

class FixedRandom : public RandomSource {
public:
    explicit FixedRandom(std::vector<std::uint32_t> values) : values_(std::move(values)) {}
    void fill(void* buffer, std::size_t size) override
    {
        // uniform draws exactly one 32-bit value per attempt, so any other size is a failure here.
        ASSERT_EQ(size, sizeof(std::uint32_t));
        // at() throws when uniform draws more values than the fake was given.
        std::memcpy(buffer, &values_.at(next_++), size);
    }

private:
    std::vector<std::uint32_t> values_;
    std::size_t next_ = 0;
};

TEST(Seams, ScopedReplacementIsUndoneOnExit)
{
    Sleeper* original = &sleeper();
    {
        CountingSleeper fake;
        ScopedSeam<Sleeper> scope(fake);
        sleeper().sleep(std::chrono::milliseconds(100));
        EXPECT_EQ(fake.total, std::chrono::milliseconds(100));
    }
    EXPECT_EQ(&sleeper(), original);
}

// The 2^32 mod bound lowest values (6 for a bound of 10) are drawn again, so every result is
// equally likely.
TEST(Seams, UniformRejectsTheBiasedValues)
{
    FixedRandom fake({5u, 7u});
    // 5 falls below the limit of 6 and is drawn again, and then 7 passes, giving 7 % 10 = 7.
    EXPECT_EQ(fake.uniform(10), 7u);
}

TEST(Seams, SystemRandomFillsBuffers)
{
    std::array<unsigned char, 64> a{}, b{};
    randomSource().fill(a.data(), a.size());
    randomSource().fill(b.data(), b.size());
    // Two 64-byte draws matching by chance is negligible, so equal buffers point to an unfilled or
    // repeating source.
    EXPECT_NE(a, b);
}

TEST(Seams, ComputerNameIsShortAndUpperCase)
{
    const std::string name = computerNameSource().computerName();
    EXPECT_LE(name.size(), 15u);
    // A name with a dot would mean the domain part was not cut off.
    EXPECT_EQ(name.find('.'), std::string::npos);
    for (char c : name)
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << name;
}

} // namespace
} // namespace kv
