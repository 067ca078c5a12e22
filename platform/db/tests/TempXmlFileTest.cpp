/*
 * Tests the creation of temporary XML files and the GUID text used in their names. The fixture
 * points the root environment variable at a fresh directory made by mkdtemp, then restores or
 * unsets the old value and deletes the directory. Files are expected in its tmp folder.
 * CountingRandom is installed as the random source through ScopedSeam, which makes the GUIDs
 * predictable.
 */
#include "platform/db/TempXmlFile.h"

#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Fills every request with one byte value, which moves on by one per request.
class CountingRandom final : public kv::RandomSource {
public:
    explicit CountingRandom(unsigned char first) : next_(first) {}
    // Each call fills the whole request with one byte. A starting value of 0x11 therefore gives
    // all-0x11 bytes for the first GUID.
    void fill(void* buffer, std::size_t size) override { std::memset(buffer, next_++, size); }

private:
    unsigned char next_;
};

class TempXmlFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kv_db_tempXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        const char* old = std::getenv("KOVEX_ROOT");
        if (old) oldRoot_ = old;
        // Kept apart from oldRoot_ so that a variable that was never set is unset again, not set
        // to empty.
        hadRoot_ = old != nullptr;
        setenv("KOVEX_ROOT", root_.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadRoot_) setenv("KOVEX_ROOT", oldRoot_.c_str(), 1);
        else unsetenv("KOVEX_ROOT");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path tempFolder() const { return root_ / "tmp"; }

    fs::path root_;
    std::string oldRoot_;
    bool hadRoot_ = false;
};

TEST(Guid, IsAVersion4GuidInBraces)
{
    const std::string guid = kv::NewGuidText();
    // Version-4 form: uppercase hex in braces, a 4 starting the third group, and 8, 9, A or B
    // starting the fourth.
    EXPECT_TRUE(std::regex_match(guid, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})")))
        << guid;
    EXPECT_NE(kv::NewGuidText(), guid);
}

TEST_F(TempXmlFileTest, CreatesAnEmptyPrivateFileNamedXmlGuidXml)
{
    CountingRandom random(0x11);
    kv::ScopedSeam<kv::RandomSource> seam(random);
    const fs::path path = kv::GetTempXMLFileName();
    // From bytes 0x11, the version nibble becomes 4, and the variant byte is 0x11 & 0x3F | 0x80 =
    // 0x91, giving the 4111 and 9111 groups.
    EXPECT_EQ(path, tempFolder() / "XML{11111111-1111-4111-9111-111111111111}.Xml");
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Only the owner may read and write the new file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A name that is already taken (here by a link someone planted) is never opened: the next GUID is
// tried and the planted file's target stays untouched.
TEST_F(TempXmlFileTest, NeverReusesAnExistingName)
{
    fs::create_directories(tempFolder());
    const fs::path target = root_ / "victim.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, tempFolder() / "XML{22222222-2222-4222-A222-222222222222}.Xml");

    CountingRandom random(0x22);
    kv::ScopedSeam<kv::RandomSource> seam(random);
    // The first GUID, from 0x22, is taken by the link. The second request fills with 0x23, giving
    // variant 0x23 & 0x3F | 0x80 = 0xA3.
    EXPECT_EQ(fs::path(kv::GetTempXMLFileName()), tempFolder() / "XML{23232323-2323-4323-A323-232323232323}.Xml");
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");
}

TEST_F(TempXmlFileTest, FolderThatCannotBeMadeIsAClearError)
{
    // A regular file named tmp stands where the folder would be created.
    std::ofstream(root_ / "tmp") << "a file where the folder should be";
    EXPECT_THROW(kv::GetTempXMLFileName(), kv::EFCreateError);
}

} // namespace
