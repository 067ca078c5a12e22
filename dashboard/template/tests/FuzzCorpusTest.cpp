// The fuzz target's seed corpus (tests/data/fuzz), replayed on every run with the target's checks.

#include "dashboard/template/tests/TemplateFuzzCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::dashboard::testing {
namespace {

namespace fs = std::filesystem;

// Replays every kept fuzz input through the same check the fuzz target runs; an empty answer means
// the input passed.
TEST(TemplateFuzzCorpus, EveryKeptInputRendersWithinItsBounds)
{
    const char* root = std::getenv("KV_TEST_DATA");
    ASSERT_NE(root, nullptr) << "KV_TEST_DATA names the folder of these tests";
    int replayed = 0;
    // Inputs are read in binary so the NULs that separate a template from its overrides survive.
    for (const auto& entry : fs::directory_iterator(fs::path(root) / "tests" / "data" / "fuzz")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        EXPECT_EQ(checkTemplateInput(content.str()), "") << entry.path();
        ++replayed;
    }
    // An empty or misplaced corpus folder fails here instead of passing with nothing replayed.
    EXPECT_GT(replayed, 5);
}

} // namespace
} // namespace kv::dashboard::testing
