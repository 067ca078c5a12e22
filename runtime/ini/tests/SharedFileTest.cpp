#include "runtime/ini/SharedFile.h"

#include "runtime/core/Exceptions.h"
#include "runtime/ini/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace kv::files {
namespace {

#ifdef __NR_chmod
constexpr unsigned kChmod = __NR_chmod;
#else
constexpr unsigned kChmod = __NR_fchmodat;   // architectures with no chmod call of their own
#endif

// From here on every mode change of this process fails with EPERM: a writer whose narrowing of a
// file's mode never happens, as one that others reach first would see it.
bool RefuseModeChanges()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmodat, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kChmod, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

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

// Replacing an owner-only file (settings with a password), its new content is never in a file that
// others may open: the temporary file is owner-only from its creation, so even under a umask that
// lets everyone read, and with the later mode change refused, the file stays owner-only.
TEST(SharedFile, ReplacingAnOwnerOnlyFileNeverOpensItsContentToOthers)
{
    TempFolder folder;
    const auto path = folder / "secreto.ini";
    writeBytes(path, "Clave=1\n");
    ::chmod(path.c_str(), 0600);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::umask(0);
        int code = 3;
        try {
            if (RefuseModeChanges())
                code = editSharedFile(path, [](const auto&) { return std::optional<std::string>("Clave=2\n"); }) ? 0 : 1;
        } catch (...) {
            code = 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer ended with " << status;
    EXPECT_EQ(readBytes(path), "Clave=2\n");
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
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
