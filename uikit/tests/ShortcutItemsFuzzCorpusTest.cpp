// The item stream fuzz target's seed corpus (tests/data/fuzz/shortcut-items), replayed on every run:
// each input is read whole or refused with EReadError; nothing else may escape the reader.

#include "uikit/ShortcutItemStream.h"
#include "uikit/ShortcutItems.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace kv::uikit {
namespace {

namespace fs = std::filesystem;

TEST(ShortcutItemsFuzzCorpus, EveryKeptInputIsReadOrRefused)
{
    std::set<std::string> read;
    std::set<std::string> refused;
    for (const auto& entry : fs::directory_iterator(fs::path(KV_SHORTCUT_ITEMS_CORPUS))) {
        if (!entry.is_regular_file() || entry.path().extension() != ".bin") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string name = entry.path().filename().string();
        TShortcutItems items;
        try {
            ReadItems(items, content.str());
            read.insert(name);
        } catch (const EReadError&) {
            refused.insert(name);
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
    }
    // The seeds that reach every field must keep reading, or the fuzzer starts from nothing useful.
    EXPECT_TRUE(read.count("ventas-1.7.bin")) << read.size() << " read";
    EXPECT_TRUE(read.count("three-items-1.13.bin"));
    EXPECT_TRUE(refused.count("huge-count.bin"));
}

} // namespace
} // namespace kv::uikit
