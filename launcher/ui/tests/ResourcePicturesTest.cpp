// The resource pictures: "<name>.png" in the folder KvRes of the given folder, found ignoring case;
// whatever goes wrong leaves the image as it was.

#include "launcher/ui/ResourcePictures.h"
#include "launcher/ui/tests/PictureFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

using testing::PictureColour;
using testing::WritePng;
using testing::WriteText;

// Loads pictures into a QLabel from a KvRes folder under a given folder, matching folder and file
// names while ignoring case, and checks that every failure leaves the label's picture as it was.
// The fixture gives the label a 20 by 10 picture in Previous, so a test can tell a kept picture
// from a loaded one by the middle colour: Previous or Green. WritePng and WriteText build the
// files inside a temporary folder.
const QColor Previous(0x11, 0x22, 0x33);
const QColor Green(0x20, 0xa0, 0x40);

class ResourcePictures : public ::testing::Test {
protected:
    ResourcePictures()
    {
        QPixmap previous(20, 10);
        previous.fill(Previous);
        image.setPixmap(previous);
    }

    std::filesystem::path folder() const { return dir.path().toStdString(); }

    QTemporaryDir dir;
    QLabel image;
};

TEST_F(ResourcePictures, SplashPictureNameJoinsItsPartsAndIsFoundIgnoringCase)
{
    // A folder name and an extension in other cases, and the four splash parts joined by
    // underscores, must still match.
    WritePng(folder() / "kvres" / "Splash_Cavel_cl_2.PNG", {315, 91}, Green);
    LoadSplashPicture(image, folder(), "SPLASH", "CAVEL", "CL", "2");
    EXPECT_EQ(PictureColour(image), Green);
    // The loaded picture keeps its own size rather than the previous picture's size.
    EXPECT_EQ(image.pixmap().size(), QSize(315, 91));
}

TEST_F(ResourcePictures, FailuresKeepThePreviousPicture)
{
    WritePng(folder() / "KvRes" / "LOGO.png", {8, 8}, Green);
    // A text file with a picture's name and a folder named like a picture are failure cases below.
    WriteText(folder() / "KvRes" / "BROKEN.png", "not a picture at all");
    WritePng(folder() / "KvRes" / "Folder.png" / "inner.png", {8, 8}, Green);
    QTemporaryDir withoutLibrary;
    struct Case { std::filesystem::path folder; std::string name; const char* why; };
    for (const Case& c : std::vector<Case>{
             {withoutLibrary.path().toStdString(), "LOGO", "no KvRes folder"},
             {folder() / "missing", "LOGO", "no such folder"},
             {"", "LOGO", "no folder given"},
             {folder(), "OTHER", "no such picture"},
             {folder(), "BROKEN", "a file that is not an image"},
             {folder(), "Folder", "a folder named like a picture"},
             {folder(), "", "an empty name"},
         }) {
        LoadResourcePicture(image, c.folder, c.name);
        EXPECT_EQ(PictureColour(image), Previous) << c.why;
    }
    // Lower-case "logo" loads LOGO.png, so case is ignored in the file name as well.
    LoadResourcePicture(image, folder(), "logo");
    EXPECT_EQ(PictureColour(image), Green) << "the library itself works";
}

// A name is a file name inside the library, never a path: pictures outside it stay out of reach.
TEST_F(ResourcePictures, NamesThatCouldLeaveTheLibraryGiveNoPicture)
{
    WritePng(folder() / "OUTSIDE.png", {8, 8}, Green);
    WritePng(folder() / "KvRes" / "sub" / "INNER.png", {8, 8}, Green);
    WritePng(folder() / "KvRes" / "A_B_C_D.png", {8, 8}, Green);
    // Names with separators, with "..", or as an absolute path must not reach files outside KvRes
    // or in its subfolders.
    for (const char* name : {"../OUTSIDE", "..\\OUTSIDE", "sub/INNER", "sub\\INNER", "..", "/etc/passwd"}) {
        LoadResourcePicture(image, folder(), name);
        EXPECT_EQ(PictureColour(image), Previous) << name;
    }
    struct Parts { const char* kind; const char* p2; const char* p3; const char* p4; };
    // Any splash part holding ".." or a separator makes the whole name fail.
    for (const Parts& p : std::vector<Parts>{{"..", "B", "C", "D"}, {"A", "x/..", "C", "D"}, {"A", "B", "C", "D\\x"}}) {
        LoadSplashPicture(image, folder(), p.kind, p.p2, p.p3, p.p4);
        EXPECT_EQ(PictureColour(image), Previous) << p.kind << '_' << p.p2 << '_' << p.p3 << '_' << p.p4;
    }
    // Lower-case parts find A_B_C_D.png, so the rejections above come from the parts themselves.
    LoadSplashPicture(image, folder(), "a", "b", "c", "d");
    EXPECT_EQ(PictureColour(image), Green);
}

} // namespace
} // namespace kv::launcher
