// The fuzz target's seed corpus (tests/data/fuzz), replayed on every run: each body, in its
// envelope, is refused with ERecordsetFormatError or opens and saves to bytes that open and save
// the same again.

#include "runtime/data/tests/PersistedBytes.h"
#include "runtime/data/tests/TestRecordsets.h"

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

TEST(RecordsetFuzzCorpus, EveryKeptInputOpensWholeOrIsRefused)
{
    const char* root = std::getenv("KV_TEST_DATA");
    ASSERT_NE(root, nullptr) << "KV_TEST_DATA names the folder of these tests";
    std::vector<std::string> opened;
    std::string refused;   // file: reason, one a line
    for (const auto& entry : fs::directory_iterator(fs::path(root) / "tests" / "data" / "fuzz")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".bin") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        PersistedBytes bytes;
        bytes.body = content.str();
        RecordsetRef rs;
        try {
            rs = Recordset::FromBytes(bytes.data());
        } catch (const ERecordsetFormatError& e) {
            refused += entry.path().filename().string() + ": " + e.Message() + "\n";
            continue;
        }
        const std::string saved = rs->SaveToBytes();
        EXPECT_EQ(Recordset::FromBytes(saved)->SaveToBytes(), saved) << entry.path();
        opened.push_back(entry.path().filename().string());
    }
    // The seed with every kind of row, value and chapter must keep opening, or the fuzzer starts
    // from nothing that reaches the rows.
    EXPECT_NE(std::find(opened.begin(), opened.end(), "hierarchy-with-pending-changes.bin"), opened.end()) << refused;
    EXPECT_FALSE(refused.empty());
}

} // namespace
} // namespace kv::testing
