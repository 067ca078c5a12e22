// Sections of an ini-like text: the lines under a header up to the next header, whole and in order.

#include "platform/settings/TSectionStringList.h"
#include "runtime/core/Exceptions.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

// Exercises the reader's edge cases in one text: a UTF-8 byte order mark and a comment line, a
// blank line and a repeated line inside a section, an indented header, a lone LF and a lone CR as
// line ends, a second header that differs only in case, and a last line with no line end.
const char* const FilesToDelete =
    "\xEF\xBB\xBF; tareas tras actualizar\r\n"
    "[Files]\r\n"
    "Bin/*.old\r\n"
    "\r\n"
    "Bin/*.old\r\n"
    "  [Folders]\r\n"
    "Temp/Viejo\n"
    "[files]\r"
    "Otra/*.tmp";

TEST(SectionStringList, ReadsTheLinesOfASectionUpToTheNextHeader)
{
    TSectionStringList list;
    list.SetText(FilesToDelete);
    struct Case { const char* name; std::vector<std::string> lines; };
    // The second, lower-case [files] section adds nothing to Files, so only the first section
    // whose name matches is read.
    for (const Case& c : std::vector<Case>{
             {"Files", {"Bin/*.old", "", "Bin/*.old"}},   // stops at the indented header
             {"FOLDERS", {}},                               // its header is indented: not found
             {"Nada", {}},
         }) {
        // Seeded with one line so the check also shows that ReadSection appends to what dest
        // already holds.
        std::vector<std::string> dest = {"previa"};
        list.ReadSection(c.name, dest);
        std::vector<std::string> expected = {"previa"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(dest, expected) << c.name;
    }
}

TEST(SectionStringList, SectionHeadersAreTrimmedBracketedLines)
{
    struct Case { const char* line; bool header; };
    for (const Case& c : std::vector<Case>{{"[Files]", true}, {"  [Folders]\t", true}, {"[]", true},
                                           {"[Files", false}, {"Files]", false}, {"", false},
                                           {"   ", false}, {"x[Files]", false}})
        EXPECT_EQ(TSectionStringList::IsSection(c.line), c.header) << '"' << c.line << '"';
}

TEST(SectionStringList, LoadsAFileAndAMissingFileIsAnError)
{
    os::testing::TempFolder temp;
    const auto file = temp.path() / "FilesToDelete.ini";
    std::ofstream(file, std::ios::binary) << "[Folders]\r\nTemp/Viejo\r\n[Files]\r\n*.bak\r\n";
    TSectionStringList list;
    list.LoadFromFile(file);
    std::vector<std::string> folders;
    list.ReadSection("folders", folders);
    EXPECT_EQ(folders, std::vector<std::string>{"Temp/Viejo"});
    // Four lines: the final CR LF ends the last line and adds no empty one.
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_THROW(list.LoadFromFile(temp.path() / "falta.ini"), EFOpenError);
    // A folder path also fails to open as a file.
    EXPECT_THROW(list.LoadFromFile(temp.path()), EFOpenError);
}

} // namespace
} // namespace kv
