// Deleting the files that match a mask: only entries of the mask's folder, never through a link,
// folders left and reported, masks that climb out of their folder refused.

#include "platform/files/FileUtils.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace kv {
namespace {

namespace fs = std::filesystem;

class DeleteFilesByMaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder_ / "sub");
        fs::create_directories(folder_ / "carpeta.log");
        for (const char* name : {"a.log", "B.LOG", "c.txt", "noext", "d.log.bak", "sub/x.log"})
            std::ofstream(folder_ / name) << "x";
        std::ofstream(outside_) << "keep";
        fs::create_symlink(outside_, folder_ / "enlace.log");
        fs::create_directory_symlink(folder_ / "sub", folder_ / "sublink");
    }

    // The entries left in the folder, "sub/x.log" included when it is still there.
    std::set<std::string> left() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.insert(entry.path().filename().string());
        if (fs::exists(folder_ / "sub" / "x.log"))
            names.insert("sub/x.log");
        return names;
    }
    std::string mask(const std::string& pattern) const { return folder_.string() + "/" + pattern; }

    os::testing::TempFolder temp_;
    fs::path folder_ = temp_.path() / "Instalacion";
    fs::path outside_ = temp_.path() / "fuera.log";
};

const std::set<std::string> Everything = {"a.log", "B.LOG", "c.txt", "noext", "d.log.bak", "sub", "sub/x.log",
                                          "carpeta.log", "enlace.log", "sublink"};

std::set<std::string> without(std::set<std::string> names, const std::set<std::string>& removed)
{
    for (const auto& name : removed)
        names.erase(name);
    return names;
}

TEST_F(DeleteFilesByMaskTest, DeletesTheMatchingFilesAndReportsTheEntriesItCannotDelete)
{
    struct Case { const char* pattern; bool result; std::set<std::string> deleted; };
    const std::vector<Case> cases = {
        // the folder "carpeta.log" matches and cannot be deleted as a file; the link goes, not its target
        {"*.log", false, {"a.log", "B.LOG", "enlace.log"}},
        {"?.log", true, {"a.log", "B.LOG"}},
        {"C.TXT", true, {"c.txt"}},
        {"*.", false, {"noext", "sublink"}},   // "sub" and "." match too
        {"*.bak", true, {"d.log.bak"}},
        {"sublink", true, {"sublink"}},   // a link to a folder is removed itself
        {"sub", false, {}},
        {"nada*", true, {}},
        {"", true, {}},
        // "." and ".." match too: every file goes, the result is false
        {"*.*", false, {"a.log", "B.LOG", "c.txt", "noext", "d.log.bak", "enlace.log", "sublink"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        fs::remove_all(folder_);
        SetUp();
        EXPECT_EQ(DeleteFilesByMask(mask(c.pattern)), c.result);
        EXPECT_EQ(left(), without(Everything, c.deleted));
        EXPECT_TRUE(fs::exists(outside_));
    }
}

TEST_F(DeleteFilesByMaskTest, MaskThatClimbsOutOfItsFolderIsRefused)
{
    for (const std::string& m : {mask("sub/../*.log"), mask("../*.log"), folder_.string() + "/sub/..//*.*",
                                 std::string("../fuera.log"), mask(std::string("a.log\0x", 7))}) {
        EXPECT_FALSE(DeleteFilesByMask(m)) << m;
        EXPECT_EQ(left(), Everything) << m;
        EXPECT_TRUE(fs::exists(outside_));
    }
}

TEST_F(DeleteFilesByMaskTest, MissingFolderMatchesNothing)
{
    EXPECT_TRUE(DeleteFilesByMask(mask("falta/*.log")));
    EXPECT_TRUE(DeleteFilesByMask(mask("a.log/*.log"))) << "a file is no folder";
    EXPECT_EQ(left(), Everything);
}

TEST_F(DeleteFilesByMaskTest, MaskWithoutFolderIsRelativeToTheCurrentFolder)
{
    const fs::path previous = fs::current_path();
    fs::current_path(folder_ / "sub");
    const bool result = DeleteFilesByMask("*.LOG");
    fs::current_path(previous);
    EXPECT_TRUE(result);
    EXPECT_EQ(left(), without(Everything, {"sub/x.log"}));
}

} // namespace
} // namespace kv
