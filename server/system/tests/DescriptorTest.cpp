// Session descriptors: drawn from the random source, within the codes 40 to 125, shown masked.

#include "server/system/Descriptor.h"

#include "runtime/core/Seams.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace kv::system {
namespace {

// Hands out the queued bytes in turn, then zeros; counts the calls.
class QueuedRandom final : public RandomSource {
public:
    void fill(void* buffer, std::size_t size) override
    {
        ++calls;
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = bytes.empty() ? 0 : bytes.front();
            if (!bytes.empty()) bytes.pop_front();
        }
    }
    std::deque<std::uint8_t> bytes;
    int calls = 0;
};

// A byte b below 172 gives the character 40 + b mod 86; 172 and above are dropped, so each of the
// 86 characters comes from exactly two byte values.
TEST(Descriptors, EachCharacterIsFortyPlusAnUnbiasedDraw)
{
    QueuedRandom random;
    ScopedSeam<RandomSource> seam(random);
    random.bytes = {0, 85, 172, 255, 86, 171, 2};
    const std::string d = NewDescriptor();
    ASSERT_EQ(d.size(), 20u);
    EXPECT_EQ(d.substr(0, 6), std::string("(}(}*(")) << d;   // 0, 85, 86, 171, 2, then zeros
    EXPECT_EQ(random.calls, 1);

    random.bytes.assign(32, 200);   // a pool with nothing usable: drawn again
    EXPECT_EQ(NewDescriptor(), std::string(20, '('));
    EXPECT_EQ(random.calls, 3);
}

TEST(Descriptors, SystemSourceGivesUniqueDescriptorsInRange)
{
    std::set<std::string> seen;
    std::set<char> characters;
    for (int i = 0; i < 10000; ++i) {
        const std::string d = NewDescriptor();
        ASSERT_EQ(d.size(), DescriptorLength);
        for (const char c : d) {
            ASSERT_GE(c, DescriptorFirstCode);
            ASSERT_LE(c, DescriptorLastCode);
            characters.insert(c);
        }
        seen.insert(d);
    }
    EXPECT_EQ(seen.size(), 10000u);
    EXPECT_EQ(characters.size(), 86u);   // 200,000 draws reach every one of the 86 codes
}

TEST(Descriptors, LogsShowOnlyTheFirstTwoCharacters)
{
    EXPECT_EQ(MaskDescriptor("AbCdEfGhIjKlMnOpQrSt"), "Ab******************");
    EXPECT_EQ(MaskDescriptor("Ab"), "**");
    EXPECT_EQ(MaskDescriptor(""), "");
}

} // namespace
} // namespace kv::system
