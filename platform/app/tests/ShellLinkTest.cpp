/*
 * Tests the desktop-entry form of shortcuts. CreateShortcut and WriteShellLink write an Exec
 * quoted by the desktop-entry rules, beside X-Kovex keys that hold the exact texts. ReadShellLink
 * gives those texts back, or for a foreign entry rebuilds them from Exec and Path. readText and
 * writeText use binary mode so that line endings compare as written.
 */
#include "platform/app/DesktopEntry.h"
#include "platform/app/ShellLink.h"
#include "platform/app/tests/AppFixture.h"

#include "runtime/os/Os.h"
#include "runtime/os/ShellExecute.h"

#include <fstream>
#include <sstream>

using kv::apptest::AppFixture;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void writeText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The decoded Exec of an entry file.
std::vector<std::string> execOf(const fs::path& file)
{
    // Exec is unescaped as a value and then split into arguments; a missing Exec gives an empty
    // vector and one that cannot be parsed gives "<bad>", so either fails the comparison visibly.
    const auto entry = kv::desktop::parseEntry(readText(file));
    const auto exec = kv::desktop::rawValue(entry, "Exec");
    if (!exec)
        return {};
    return kv::ParseDesktopExec(kv::desktop::unescapeValue(*exec)).value_or(std::vector<std::string>{"<bad>"});
}

} // namespace

using ShellLinks = AppFixture;

// Whatever the texts hold, the link read back is the link written, and a desktop starting the
// entry gets the program and the arguments the platform's own start would give it.
TEST_F(ShellLinks, AwkwardTextsComeBackExactly)
{
    // Each link is given as target, arguments, working folder and icon index; the set covers
    // quotes, shell characters, percent signs, blanks at the edges, embedded line breaks and empty
    // texts.
    const std::vector<kv::ShellLink> links = {
        {"/opt/kovex/Mis Programas/ventas.exe", "\" \" \"A\" \"JUAN PÉREZ\" \"EMP 1\" \"812\" \" \" \" \" NO_PARAM", "/opt/kovex", 0},
        {"/opt/a\"b/$x/c\\d.exe", "$HOME 50% c:\\tmp\\x 'q' `id` \"a;b|c&d\" %U", "/srv/con blancos/", 3},
        {"/opt/p.exe", "", "", -1},
        {"  /lead and trail  ", "  \tx\ty  ", "  ", 7},
        {"/opt/p.exe", "línea\nnueva\r\nExec=/bin/false", "/tmp/a\\nb", 1},
    };
    for (const auto& link : links) {
        const fs::path file = root() / "links" / "Ventas.desktop";
        fs::create_directories(file.parent_path());
        kv::CreateShortcut(link.target, link.arguments, link.workingFolder, link.iconIndex, 0, file.string());

        const auto back = kv::ReadShellLink(file);
        ASSERT_TRUE(back) << link.target;
        EXPECT_EQ(back->target, link.target);
        EXPECT_EQ(back->arguments, link.arguments);
        EXPECT_EQ(back->workingFolder, link.workingFolder);
        EXPECT_EQ(back->iconIndex, link.iconIndex);

        // The expected argv is the target followed by the parameters split by the platform's own
        // splitter, so a desktop starting Exec passes the same argv as a direct start.
        std::vector<std::string> argv{link.target};
        for (auto& item : kv::os::SplitParameters(link.arguments))
            argv.push_back(item);
        EXPECT_EQ(execOf(file), argv) << link.arguments;

        // A value never adds a line: the file has exactly its own keys.
        const auto entry = kv::desktop::parseEntry(readText(file));
        // There are eight lines without a working folder and nine with one; an embedded newline
        // written through as a line would raise the count.
        EXPECT_EQ(entry.lines.size(), link.workingFolder.empty() ? 8u : 9u) << readText(file);
    }
}

TEST(DesktopExec, QuotesByTheDesktopEntryRules)
{
    struct Case { std::vector<std::string> argv; std::string exec; };
    for (const auto& c : std::vector<Case>{
             {{"/usr/bin/prog", "plain"}, "/usr/bin/prog plain"},
             {{"/a b/p", "x y"}, "\"/a b/p\" \"x y\""},
             {{"p", "say \"hi\"", "$V", "a\\b", "`c`"}, "p \"say \\\"hi\\\"\" \"\\$V\" \"a\\\\b\" \"\\`c\\`\""},
             {{"p", "100%", ""}, "p 100%% \"\""},
         }) {
        EXPECT_EQ(kv::DesktopExec(c.argv), c.exec);
        EXPECT_EQ(kv::ParseDesktopExec(c.exec), c.argv) << c.exec;
    }
    EXPECT_FALSE(kv::ParseDesktopExec("p \"unclosed"));
}

TEST_F(ShellLinks, PlaceZeroWritesExactlyAtTheNameGiven)
{
    const fs::path file = root() / "exacto" / "sin extension";
    fs::create_directories(file.parent_path());
    kv::CreateShortcut("/opt/p.exe", "", "", 0, 0, file.string());
    EXPECT_TRUE(fs::is_regular_file(file));
    // The folder's first entry is the file itself, so no extension was added to the name.
    EXPECT_EQ(fs::directory_iterator(file.parent_path())->path(), file);
}

// Rewriting a link keeps what else the entry says (its name, comment, icon, other groups).
TEST_F(ShellLinks, RewriteKeepsTheEntrysOtherKeys)
{
    const fs::path file = root() / "Ventas.desktop";
    writeText(file, "# hecho a mano\n[Desktop Entry]\nType=Application\nName=Ventas\nComment=Facturas\n"
                    "Exec=/old/VENTAS.EXE \"x\"\nX-Kovex-Target=/old/VENTAS.EXE\n\n[Desktop Action Nueva]\nName=Nueva\n");
    kv::WriteShellLink(file, {"/new/ventas.exe", "\"y\"", "/new", 0});
    // The entry group's Exec and X-Kovex keys are replaced, and Path and the rest are added after
    // the kept keys. The comment, Name, Comment, the blank line and the other group stay where
    // they were, and "y" needs no quotes in Exec.
    EXPECT_EQ(readText(file),
              "# hecho a mano\n[Desktop Entry]\nType=Application\nName=Ventas\nComment=Facturas\n"
              "Exec=/new/ventas.exe y\nPath=/new\nX-Kovex-Target=/new/ventas.exe\nX-Kovex-Arguments=\"y\"\n"
              "X-Kovex-WorkingFolder=/new\nX-Kovex-IconIndex=0\n\n[Desktop Action Nueva]\nName=Nueva\n");
}

// An entry written by another program is read from its Exec and Path.
TEST_F(ShellLinks, ForeignEntryIsReadFromExec)
{
    const fs::path file = root() / "otro.desktop";
    writeText(file, "[Desktop Entry]\r\nType=Application\r\nExec=\"/opt/con blanco/p\" \"a b\" c %U\r\nPath=/w\r\n");
    const auto link = kv::ReadShellLink(file);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->target, "/opt/con blanco/p");
    // The field code %U is dropped, and an argument holding a blank is quoted again.
    EXPECT_EQ(link->arguments, "\"a b\" c");
    EXPECT_EQ(link->workingFolder, "/w");

    writeText(file, "[Desktop Entry]\nType=Link\nURL=http://x\n");
    // A Link-type entry and a missing file both give no link.
    EXPECT_FALSE(kv::ReadShellLink(file));
    EXPECT_FALSE(kv::ReadShellLink(root() / "nada.desktop"));
}
