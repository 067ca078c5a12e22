// The fuzz target's seed corpus (tests/data/fuzz), replayed on every run: each payload is read
// whole or refused with the codec's errors, and what is read writes back stably.

#include "platform/socket/tests/DecodeRoundTrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kv::testing {
namespace {

namespace fs = std::filesystem;

TEST(BlockFuzzCorpus, EveryKeptInputIsReadWholeOrRefused)
{
    const char* root = std::getenv("KV_TEST_DATA");
    ASSERT_NE(root, nullptr) << "KV_TEST_DATA names the folder of these tests";
    std::vector<std::string> read;
    std::vector<std::string> refused;
    for (const auto& entry : fs::directory_iterator(fs::path(root) / "tests" / "data" / "fuzz")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".bin") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        IndexEcho objects;
        const auto values = decodeAll(content.str(), objects);
        const std::string name = entry.path().filename().string();
        if (!values) {
            refused.push_back(name);
            continue;
        }
        EXPECT_TRUE(roundTripsStably(*values)) << name;
        read.push_back(name);
    }
    // The seeds that reach every value kind must keep reading, or the fuzzer starts from nothing.
    for (const char* seed : {"scalars.bin", "by-reference.bin", "text-array-2d.bin", "variant-array-nested.bin",
                             "objects.bin"})
        EXPECT_NE(std::find(read.begin(), read.end(), seed), read.end()) << seed;
    EXPECT_NE(std::find(refused.begin(), refused.end(), "arrays-nested-17-deep.bin"), refused.end());
}

} // namespace
} // namespace kv::testing
