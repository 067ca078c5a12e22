// The version text of program files stamped at build time, of other files and of missing ones.

#include "platform/files/FileUtils.h"
#include "platform/files/FileVersion.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; if the file cannot be opened, the stream iterators read
// nothing and the result is an empty string.
std::string contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, std::string_view bytes)
{
    // Writes exactly the given bytes in binary mode, so an empty view leaves a zero-length file.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(FileVersion, StampedProgramsAnswerTheirVersion)
{
    EXPECT_EQ(GetFileVersionText(KV_STAMPED_PROGRAM), KV_PROJECT_VERSION);
    EXPECT_EQ(GetFileVersionText(KV_STAMPED_PROGRAM_V2), "2.15.300.65535");
    // Both functions must give the same answer, here and for every case in the next test.
    EXPECT_EQ(GetFileVersionString(KV_STAMPED_PROGRAM_V2), "2.15.300.65535");
}

TEST(FileVersion, OtherFilesHaveNoVersionAndMissingOnesAreNotFound)
{
    os::testing::TempFolder temp;
    writeFile(temp.path() / "texto.txt", "no soy un programa\n");
    writeFile(temp.path() / "vacio", "");
    // The test stops here if the pipe cannot be made, because the pipe case below needs it.
    ASSERT_EQ(::mkfifo((temp.path() / "tuberia").c_str(), 0600), 0);
    struct Case { std::string path; const char* version; };
    for (const Case& c : std::vector<Case>{
             {"/bin/true", ""},                       // a program built elsewhere
             {(temp.path() / "texto.txt").string(), ""},
             {(temp.path() / "vacio").string(), ""},
             {(temp.path() / "tuberia").string(), ""},   // answered without waiting for a writer
             {(temp.path() / "falta.exe").string(), "File not found"},
             {temp.path().string(), "File not found"},
             {"", "File not found"},
         }) {
        EXPECT_EQ(GetFileVersionText(c.path), c.version) << c.path;
        EXPECT_EQ(GetFileVersionString(c.path), c.version) << c.path;
    }
}

TEST(FileVersion, DamagedCopiesOfAStampedProgram)
{
    os::testing::TempFolder temp;
    const std::string program = contentOf(KV_STAMPED_PROGRAM_V2);
    // The search length of 6 includes the NUL byte after the name, so only the name followed by
    // its terminator is found.
    const std::size_t note = program.find(std::string("Kovex\0", 6));
    ASSERT_NE(note, std::string::npos);

    struct Case { const char* what; std::string bytes; const char* version; };
    std::string otherName = program;
    // Changes the byte at index 4 of that name, so the note keeps its place and size but carries a
    // different name.
    otherName[note + 4] = 'y';
    // Drops only the final byte; the case below still expects the version, so reading it must not
    // depend on the file's last byte.
    std::string cutTables = program.substr(0, program.size() - 1);
    for (const Case& c : std::vector<Case>{
             {"cut inside the header", program.substr(0, 40), ""},
             {"cut inside the note", program.substr(0, note + 8), ""},
             {"note renamed", otherName, ""},
             {"section table cut off", cutTables, "2.15.300.65535"},   // the program headers still name it
         }) {
        const fs::path copy = temp.path() / "copia";
        // Every case rewrites the same path, and the ofstream truncates it, so no bytes of a
        // longer earlier case remain.
        writeFile(copy, c.bytes);
        EXPECT_EQ(GetFileVersionText(copy.string()), c.version) << c.what;
    }
}

} // namespace
} // namespace kv
