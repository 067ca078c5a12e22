// Inputs the fuzz targets once found troublesome, kept under tests/data/fuzz/. Each must scan
// into tokens that rebuild it and go through the rewriter without failing the process.

#include "platform/sql/TFixAdoShape.h"
#include "platform/sql/TScannerSQL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(FuzzRegression, KeptInputsScanAndRewriteSafely)
{
    const char* root = std::getenv("KV_TEST_DATA");
    ASSERT_NE(root, nullptr) << "KV_TEST_DATA names the folder of these tests";
    const fs::path folder = fs::path(root) / "tests" / "data" / "fuzz";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();

        kv::sql::TScannerSQL scanner(text);
        scanner.Scan();
        std::string rebuilt;
        for (const auto& token : scanner.Tokens()) rebuilt += scanner.SourceText(token);
        EXPECT_EQ(rebuilt, text) << entry.path();

        const std::string once = kv::sql::TFixAdoShape::FixShape(text);
        if (!once.empty() && once.find("SHAPE") == std::string::npos) {
            EXPECT_EQ(kv::sql::TFixAdoShape::FixShape(once), once) << entry.path();
        }
        ++seen;
    }
    EXPECT_GT(seen, 0);
}
