// Every block once stored under a key stays refused, in this process and in the next: the ledger
// beside the key is owner-only from its creation, grows only by blocks it lacks, is shared by the
// processes that append to it, and a damaged or unsafe one is an error, never an empty set.

#include "platform/crypto/EncryptText.h"
#include "platform/crypto/StoredCipherLedger.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kv::cryptotest {
namespace {

namespace fs = std::filesystem;

const fs::path KeyForLedger = fs::path(KV_DEMO_KEYS) / "sibling-public.pem";

std::string Stored(std::string_view clear)
{
    return EncryptText(clear, KeyForLedger);
}

class LedgerFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string name = (fs::temp_directory_path() / "ledger-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = name;
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path File() const { return folder_ / "Dictionary.stored-blocks"; }

    fs::path folder_;
};

TEST_F(LedgerFolder, StoredBlocksOutliveTheProcessThatAddedThem)
{
    EXPECT_EQ(StoredCipherLedger::BesideKey("/k/Keys/Dictionary.pem"), "/k/Keys/Dictionary.stored-blocks");
    const std::string first = Stored("demo"), second = Stored(std::string(300, 'k'));   // one block, two
    const mode_t umaskBefore = ::umask(0);
    {
        StoredCipherLedger ledger(File());
        EXPECT_FALSE(ledger.CarriedBy(first)) << "a missing file holds nothing";
        ledger.Add({first, first, std::string()});
        ledger.Add({first, second});
        EXPECT_TRUE(ledger.CarriedBy(first));
    }
    ::umask(umaskBefore);
    struct stat info {};
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "owner-only from its creation, whatever the umask";
    EXPECT_EQ(info.st_size, 8 + 3 * 16) << "each block once";

    StoredCipherLedger restarted(File());
    EXPECT_TRUE(restarted.CarriedBy(first));
    EXPECT_TRUE(restarted.CarriedBy(second.substr(second.find('.') + 1)));
    EXPECT_FALSE(restarted.CarriedBy(Stored("demo")));
    EXPECT_EQ(restarted.Size(), 3u);
}

// Two processes on one file: each sees what the other appended at its next look, and neither writes
// a block the file holds.
TEST_F(LedgerFolder, WhatAnotherProcessAppendsIsSeenAndNotWrittenAgain)
{
    StoredCipherLedger one(File()), other(File());
    const std::string a = Stored("a"), b = Stored("b");
    one.Add({a});
    EXPECT_TRUE(other.CarriedBy(a));
    other.Add({a, b});
    EXPECT_TRUE(one.CarriedBy(b));
    EXPECT_EQ(fs::file_size(File()), 8u + 2 * 16);
}

TEST_F(LedgerFolder, ADamagedOrUnsafeFileIsAnErrorNeverAnEmptySet)
{
    const std::string stored = Stored("demo");
    StoredCipherLedger(File()).Add({stored});
    const std::string whole = [&] {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case { const char* what; std::string bytes; mode_t mode; };
    for (const Case& c : std::vector<Case>{{"a digest cut short", whole.substr(0, whole.size() - 1), 0600},
                                           {"another header", "XXXXXXXX" + whole.substr(8), 0600},
                                           {"a header cut short", whole.substr(0, 5), 0600},
                                           {"a file others may read", whole, 0640}}) {
        fs::remove(File());
        std::ofstream(File(), std::ios::binary) << c.bytes;
        fs::permissions(File(), fs::perms(c.mode));
        StoredCipherLedger ledger(File());
        EXPECT_THROW(ledger.CarriedBy(stored), ECipherError) << c.what;
        EXPECT_THROW(ledger.Add({Stored("otra")}), ECipherError) << c.what;
    }
    fs::remove(File());
    fs::create_symlink(folder_ / "elsewhere", File());
    EXPECT_THROW(StoredCipherLedger(File()).Add({stored}), ECipherError) << "a link in its place";
}

// The file holds at most MaxBlocks digests: the last one is taken, one more is refused and writes
// nothing; a longer file is damaged.
TEST_F(LedgerFolder, GrowthStopsAtTheCap)
{
    {
        std::ofstream out(File(), std::ios::binary);
        out << "KVSTBLK1";
    }
    fs::permissions(File(), fs::perms(0600));
    const auto full = static_cast<off_t>(8 + StoredCipherLedger::MaxBlocks * 16);
    ASSERT_EQ(::truncate(File().c_str(), full - 16), 0);   // zero digests: one block, many times
    StoredCipherLedger ledger(File());
    EXPECT_FALSE(ledger.CarriedBy(Stored("demo")));
    const std::string last = Stored("última");
    EXPECT_NO_THROW(ledger.Add({last}));
    EXPECT_TRUE(ledger.CarriedBy(last));
    EXPECT_EQ(fs::file_size(File()), static_cast<std::uintmax_t>(full));
    EXPECT_THROW(ledger.Add({Stored("demo")}), ECipherError);
    EXPECT_EQ(fs::file_size(File()), static_cast<std::uintmax_t>(full));
    ASSERT_EQ(::truncate(File().c_str(), full + 16), 0);
    EXPECT_THROW(StoredCipherLedger(File()).CarriedBy(Stored("demo")), ECipherError);
}

} // namespace
} // namespace kv::cryptotest
