#include "runtime/ini/SharedFile.h"

#include "runtime/core/Exceptions.h"
#include "runtime/ini/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kv::files {
namespace {

using testfs::readBytes;
using testfs::TempFolder;
using testfs::writeBytes;

ino_t inodeOf(const std::filesystem::path& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

std::size_t entriesIn(const std::filesystem::path& folder)
{
    return std::size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(SharedFile, EditSeesCurrentContentAndReplacesTheFile)
{
    TempFolder folder;
    auto path = folder / "f";
    EXPECT_TRUE(editSharedFile(path, [](const std::optional<std::string>& current) {
        EXPECT_FALSE(current.has_value());
        return std::optional<std::string>("one");
    }));
    EXPECT_TRUE(editSharedFile(path, [](const std::optional<std::string>& current) {
        return std::optional<std::string>(current.value_or("?") + "+two");
    }));
    EXPECT_EQ(readBytes(path), "one+two");
    EXPECT_EQ(readSharedFile(path)->bytes, "one+two");
    EXPECT_FALSE(readSharedFile(folder / "missing").has_value());
}

// No answer, the same content, or an exception: the file stays the very same file.
TEST(SharedFile, UnchangedOrFailedEditLeavesTheFile)
{
    TempFolder folder;
    auto path = folder / "f";
    writeBytes(path, "data");
    ino_t before = inodeOf(path);
    EXPECT_FALSE(editSharedFile(path, [](const auto&) { return std::optional<std::string>(); }));
    EXPECT_FALSE(editSharedFile(path, [](const auto& current) { return current; }));
    EXPECT_THROW(editSharedFile(path, [](const auto&) -> std::optional<std::string> { throw EConvertError("x"); }),
                 EConvertError);
    EXPECT_EQ(inodeOf(path), before);
    EXPECT_EQ(readBytes(path), "data");
    EXPECT_EQ(entriesIn(folder.path()), 2u);   // the file and its lock file, no temporary file
}

TEST(SharedFile, ReplacementKeepsTheFileMode)
{
    TempFolder folder;
    auto path = folder / "f";
    writeBytes(path, "a");
    ::chmod(path.c_str(), 0640);
    editSharedFile(path, [](const auto&) { return std::optional<std::string>("b"); });
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A file beyond the cap reads as its beginning and is never rewritten, so its end is not lost.
TEST(SharedFile, OversizedFileIsReadInPartAndNeverRewritten)
{
    TempFolder folder;
    auto path = folder / "f";
    writeBytes(path, "0123456789");
    auto content = readSharedFile(path, 4);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->bytes, "0123");
    EXPECT_TRUE(content->truncated);
    EXPECT_THROW(editSharedFile(path, [](const auto&) { return std::optional<std::string>("x"); }, 4),
                 EFCreateError);
    EXPECT_EQ(readBytes(path), "0123456789");
}

TEST(SharedFile, LinkedFileIsReplacedWhereTheLinkPoints)
{
    TempFolder folder;
    writeBytes(folder / "real", "a");
    std::filesystem::create_symlink("real", folder / "link");
    editSharedFile(folder / "link", [](const auto&) { return std::optional<std::string>("b"); });
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link"));
    EXPECT_EQ(readBytes(folder / "real"), "b");
}

} // namespace
} // namespace kv::files
