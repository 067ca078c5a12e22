#include "uikit/ClientStyle.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kv::uikit {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

struct Folder {
    QTemporaryDir dir;
    fs::path path() const { return fs::path(dir.path().toStdString()); }
};

// The stored number maps 1 to Standard, 2 to Flat, 3 to UltraFlat; anything else, or nothing, gives
// Office 11.
TEST(ClientStyle, StoredChoiceMapsToTheKind)
{
    struct Case { const char* content; TcxLookAndFeelKind kind; };
    for (const Case& c : {Case{nullptr, lfOffice11}, Case{"[Estilos]\r\nEstilo=0\r\n", lfOffice11},
                          Case{"[Estilos]\r\nEstilo=7\r\n", lfOffice11}, Case{"[Estilos]\r\nEstilo=azul\r\n", lfOffice11},
                          Case{"[Estilos]\r\n", lfOffice11}, Case{"[Otros]\r\nEstilo=1\r\n", lfOffice11},
                          Case{"[Estilos]\r\nEstilo=1\r\n", lfStandard}, Case{"[Estilos]\r\nEstilo=2\r\n", lfFlat},
                          Case{"[Estilos]\r\nEstilo=3\r\n", lfUltraFlat},
                          Case{"[Ventanas]\r\nAlto=600\r\n[estilos]\r\nESTILO=3\r\n", lfUltraFlat}}) {
        Folder folder;
        if (c.content)
            writeFile(folder.path() / "Cliente_JPEREZ.ini", c.content);
        EXPECT_EQ(ReadClientStyle(folder.path(), "JPEREZ"), c.kind) << (c.content ? c.content : "(no file)");
    }
}

// The file was written on a disk that ignores case: any spelling of its name is found.
TEST(ClientStyle, FileIsFoundIgnoringCase)
{
    Folder folder;
    writeFile(folder.path() / "CLIENTE_jperez.INI", "[Estilos]\r\nEstilo=2\r\n");
    EXPECT_EQ(ReadClientStyle(folder.path(), "JPerez"), lfFlat);
    EXPECT_EQ(ReadClientStyle(folder.path(), "otro"), lfOffice11);
}

// A user name is part of a file name in the folder: one that would reach another folder reads as no
// file, even where that file exists.
TEST(ClientStyle, UserNamesThatLeaveTheFolderReadNoFile)
{
    Folder folder;
    const fs::path inner = folder.path() / "inner";
    writeFile(inner / "Cliente_a" / "b.ini", "[Estilos]\r\nEstilo=1\r\n");
    writeFile(inner / "Cliente_...ini", "[Estilos]\r\nEstilo=1\r\n");
    writeFile(folder.path() / "x.ini", "[Estilos]\r\nEstilo=1\r\n");
    ASSERT_EQ(ReadClientStyle(inner, "a"), lfOffice11);   // no such file: the default
    for (const std::string& name : {std::string("a/b"), std::string("a\\b"), std::string(".."),
                                    std::string("x/../../x"), std::string("a\0/b", 4)})
        EXPECT_EQ(ReadClientStyle(inner, name), lfOffice11) << name;
}

} // namespace
} // namespace kv::uikit
