// The favourites folder's file work: Internet shortcut files from dropped links, dropped files moved
// in (also across file systems), the replace question, and the trash.

#include "launcher/ui/TFrameFavoritosFiles.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <system_error>
#include <sys/stat.h>

namespace kv::launcher {
namespace {

namespace fs = std::filesystem;
using testfs::readBytes;

// Creates any missing parent folders first, then writes in binary mode so that line endings are
// not translated.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted because directory iteration order is unspecified, which keeps the comparisons stable.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The question the user would see, answered in advance; it keeps the names it was asked about.
struct Answer {
    bool yes;
    std::vector<std::string> asked;
    // The returned lambda captures this, so the Answer must outlive every call of the question;
    // each call records the name before answering.
    ReplaceQuestion question()
    {
        return [this](const std::string& name) { asked.push_back(name); return yes; };
    }
};

TEST(FavouritesFolder, IsMadeWithItsParentsUnderTheInstallationsCommonData)
{
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    // With KOVEX_ROOT pointing at a temporary folder, the result must be an existing directory
    // ending in DEMO01/Mis Procesos.
    const fs::path folder = FavouritesFolder("DEMO01");
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(folder.filename(), "Mis Procesos");
    EXPECT_EQ(folder.parent_path().filename(), "DEMO01");
    EXPECT_EQ(FavouritesFolder("DEMO01"), folder);   // a second start finds it
}

TEST(InternetShortcut, FileHoldsExactlyTheSectionAndTheUrl)
{
    testfs::TempFolder folder;
    Answer answer{false, {}};
    // The "?" and "&" of the query are kept verbatim in the URL line; no file exists yet, so the
    // replace question is never asked.
    ASSERT_TRUE(WriteInternetShortcut(folder.path(), "Portal de clientes", "https://portal.example/inicio?x=1&y=2",
                                      answer.question()));
    // Exact bytes: the section header and the URL line, each ending in CRLF, and nothing else.
    EXPECT_EQ(readBytes(folder / "Portal de clientes.url"),
              "[InternetShortcut]\r\nURL=https://portal.example/inicio?x=1&y=2\r\n");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"Portal de clientes.url"});
    EXPECT_TRUE(answer.asked.empty());
}

// A title that is no plain file name gives no file at all (no sub-folder, nothing outside).
TEST(InternetShortcut, TitlesThatNameNoFileGiveNoFile)
{
    // Each title holds a path separator, a drive colon, a wildcard or other reserved sign, or a
    // control character, or it is empty or a dot name. The NUL title needs the explicit length 5
    // so that it is not cut at the NUL.
    for (const std::string& title : std::vector<std::string>{"a/b", "a\\b", "c:d", "x*y", "que?", "\"cita\"", "<b>", "a>b", "a|b", ".", "..",
                                    "", "línea\nnueva", std::string("nul\0x", 5), "tab\tx", "../fuera"}) {
        testfs::TempFolder folder;
        EXPECT_FALSE(InternetShortcutFileName(title)) << title;
        // Writing into the not-yet-existing subfolder "in" also shows that a refused title creates
        // no folder.
        EXPECT_FALSE(WriteInternetShortcut(folder / "in", title, "http://a.example/", {})) << title;
        EXPECT_TRUE(Names(folder.path()).empty()) << title;
    }
    // Spaces, digits, parentheses and a dot are kept as they are, and ".url" is appended even
    // after an existing extension.
    EXPECT_EQ(InternetShortcutFileName("Informe 2026 (ventas).pdf"), "Informe 2026 (ventas).pdf.url");
}

TEST(InternetShortcut, UrlWithALineBreakOrNothingIsRefused)
{
    testfs::TempFolder folder;
    // A CRLF inside the URL would add another line to the file, so that URL is refused, and so is
    // an empty one.
    EXPECT_FALSE(WriteInternetShortcut(folder.path(), "x", "http://a.example/\r\nIconFile=evil", {}));
    EXPECT_FALSE(WriteInternetShortcut(folder.path(), "x", "", {}));
    EXPECT_TRUE(Names(folder.path()).empty());
}

TEST(InternetShortcut, ExistingShortcutIsReplacedOnlyOnYes)
{
    for (bool yes : {false, true}) {
        testfs::TempFolder folder;
        WriteFile(folder / "Banco.url", "old");
        Answer answer{yes, {}};
        EXPECT_EQ(WriteInternetShortcut(folder.path(), "Banco", "https://banco.example/", answer.question()), yes);
        // The question is asked exactly once, with the full file name including ".url".
        EXPECT_EQ(answer.asked, std::vector<std::string>{"Banco.url"});
        // InternetShortcutContent gives the bytes a newly written shortcut for this URL holds.
        EXPECT_EQ(readBytes(folder / "Banco.url"), yes ? InternetShortcutContent("https://banco.example/") : "old");
        EXPECT_EQ(Names(folder.path()).size(), 1u);
    }
}

TEST(MoveIntoFolder, FilesAndFoldersLeaveTheirOldPlace)
{
    testfs::TempFolder from, to;
    WriteFile(from / "factura.pdf", "PDF");
    WriteFile(from / "carpeta/sub/nota.txt", "nota");
    // The question is passed empty because nothing in the target has the same name.
    const auto outcomes = MoveIntoFolder({from / "factura.pdf", from / "carpeta"}, to.path(), {});
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].moved && outcomes[1].moved);
    EXPECT_TRUE(Names(from.path()).empty());
    EXPECT_EQ(readBytes(to / "factura.pdf"), "PDF");
    EXPECT_EQ(readBytes(to.path() / "carpeta/sub/nota.txt"), "nota");
}

// The existing entry is asked about; no keeps both where they were, yes replaces it (a file by a
// folder too), and only one question per name.
TEST(MoveIntoFolder, ExistingNameIsReplacedOnlyOnYes)
{
    struct Case { bool yes; bool sourceIsFolder; };
    for (auto c : std::vector<Case>{{false, false}, {true, false}, {false, true}, {true, true}}) {
        testfs::TempFolder from, to;
        if (c.sourceIsFolder) WriteFile(from / "informe/parte.txt", "nuevo");
        else WriteFile(from / "informe", "nuevo");
        WriteFile(to / "informe", "viejo");
        Answer answer{c.yes, {}};
        const auto outcomes = MoveIntoFolder({from / "informe"}, to.path(), answer.question());
        EXPECT_EQ(answer.asked, std::vector<std::string>{"informe"});
        EXPECT_EQ(outcomes.at(0).moved, c.yes);
        EXPECT_EQ(fs::exists(from / "informe"), !c.yes);
        // When a folder replaced the file, the new content sits one level down inside it.
        const std::string now = c.yes && c.sourceIsFolder ? readBytes(to.path() / "informe/parte.txt")
                                                          : readBytes(to / "informe");
        EXPECT_EQ(now, c.yes ? "nuevo" : "viejo") << c.yes << c.sourceIsFolder;
        EXPECT_EQ(Names(to.path()), std::vector<std::string>{"informe"});   // no staging left behind
    }
}

TEST(MoveIntoFolder, FolderIntoItselfAndEntriesAlreadyThereStay)
{
    testfs::TempFolder root;
    WriteFile(root / "a/b/x.txt", "x");
    // "a" cannot move into its own descendant a/b, which is an error; a/b/x.txt already lies in
    // a/b, which is no move and no error.
    const auto outcomes = MoveIntoFolder({root / "a", root.path() / "a/b/x.txt"}, root.path() / "a/b", {});
    EXPECT_FALSE(outcomes[0].moved);
    EXPECT_FALSE(outcomes[0].error.empty());
    EXPECT_FALSE(outcomes[1].moved);
    EXPECT_TRUE(outcomes[1].error.empty());
    EXPECT_EQ(readBytes(root.path() / "a/b/x.txt"), "x");
}

// Across file systems the source goes only after the whole copy stands in place.
TEST(MoveIntoFolder, AcrossFileSystemsCopiesThenRemovesTheSource)
{
    const fs::path shm = "/dev/shm";
    struct stat a{}, b{};
    // Skips unless /dev/shm and the temporary folder are on different devices, the only way this
    // test reaches the cross-file-system path.
    if (::stat(shm.c_str(), &a) != 0 || ::stat(fs::temp_directory_path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system here (/dev/shm on the temporary folder's)";
    testfs::TempFolder to;
    // The process id in the name keeps parallel runs from sharing one folder.
    const fs::path from = shm / ("kv-favs-" + std::to_string(::getpid()));
    WriteFile(from / "lote/uno.txt", "1");
    WriteFile(from / "lote/dos/dos.txt", "22");
    WriteFile(from / "suelto.csv", "a;b");
    const auto outcomes = MoveIntoFolder({from / "lote", from / "suelto.csv"}, to.path(), {});
    EXPECT_TRUE(outcomes[0].moved && outcomes[1].moved) << outcomes[0].error << outcomes[1].error;
    EXPECT_EQ(readBytes(to.path() / "lote/dos/dos.txt"), "22");
    EXPECT_EQ(readBytes(to / "suelto.csv"), "a;b");
    // Only the source's contents must be gone; the folder itself is not a TempFolder, so it is
    // removed by hand at the end.
    EXPECT_TRUE(fs::is_empty(from));
    EXPECT_EQ(Names(to.path()), (std::vector<std::string>{"lote", "suelto.csv"}));
    fs::remove_all(from);
}

// Deleted entries go to the user's trash with their trash information, not away for good.
TEST(Trash, DeletedEntriesGoToTheUsersTrash)
{
    testfs::TempFolder home, folder;
    // The freedesktop trash lives under XDG_DATA_HOME, here pointed at a temporary home so the
    // user's real trash is untouched.
    testfs::ScopedEnv data{"XDG_DATA_HOME", (home / "data").string()};
    WriteFile(folder / "viejo.url", "u");
    WriteFile(folder / "carpeta/x", "x");
    // Only entries that stayed come back; the missing one carries the Spanish "file does not
    // exist" text.
    const auto kept = MoveToTrash({folder / "viejo.url", folder / "carpeta", folder / "no-existe"});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].source, folder / "no-existe");
    EXPECT_EQ(kept[0].error, "el archivo no existe");
    EXPECT_TRUE(Names(folder.path()).empty());
    const fs::path trash = home / "data/Trash";
    EXPECT_EQ(readBytes(trash / "files/viejo.url"), "u");
    // Each trashed entry gets a .trashinfo record under info, following the freedesktop trash
    // layout.
    EXPECT_TRUE(fs::exists(trash / "info/viejo.url.trashinfo"));
    EXPECT_TRUE(fs::exists(trash / "files/carpeta/x"));
}

// An entry that cannot go says why in the system's words; the text for the user names each entry
// that stayed, and none of those that went.
TEST(Trash, AnEntryThatCannotGoKeepsTheSystemsReason)
{
    testfs::TempFolder home, folder;
    testfs::ScopedEnv data{"XDG_DATA_HOME", (home / "data").string()};
    // 250 characters plus ".trashinfo" make 260, over the usual 255-byte name limit, so the info
    // file cannot be created.
    const std::string longName(250, 'n');   // its trash information's name would be too long
    WriteFile(folder / longName, "x");
    WriteFile(folder / "corto.url", "y");
    const auto kept = MoveToTrash({folder / longName, folder / "corto.url"});
    ASSERT_EQ(kept.size(), 1u);
    // The reason is the system's own message for ENAMETOOLONG, taken from std::generic_category.
    EXPECT_EQ(kept[0].error, std::generic_category().message(ENAMETOOLONG));
    EXPECT_TRUE(fs::exists(folder / longName));
    // With the trash flag true, the text speaks of the trash, quotes the name that stayed and
    // appends the reason.
    EXPECT_EQ(MoveFailureText(kept, true),
              "No se pudo enviar \"" + longName + "\" a la papelera: " + kept[0].error);
    // Of the three outcomes only c.txt failed with a reason and is named. a.txt moved, and b.txt,
    // unmoved but without an error, like an entry already in place, is left out.
    EXPECT_EQ(MoveFailureText({{folder / "a.txt", true, {}}, {folder / "b.txt", false, {}},
                               {folder / "c.txt", false, "Permission denied"}},
                              false),
              "No se pudo mover \"c.txt\" a Favoritos: Permission denied");
}

} // namespace
} // namespace kv::launcher
