// The version note is found in ELF files of both word sizes and byte orders, through the section
// table or the program headers, and damaged files never lead the reader outside the file.

#include "platform/files/ElfVersionNote.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kv::files {
namespace {

// A minimal ELF image: header, one PT_NOTE program header, a note area holding a GNU build-id
// note and then the version note, and a section table (null section + the note section).
class ElfImage {
public:
    // The 64-bit image holds the header at 0..64 and the program header at 64..120. The build-id
    // note sits at 120 (12-byte header, "GNU" padded to 4, 20-byte description: 36 bytes) and the
    // version note at 156 (12 + name padded to 8 + 8 = 28 bytes). That makes the note area 64
    // bytes ending at 184, followed by two 64-byte section entries at 184..312. The 32-bit image
    // has the same notes at 84..148 and its section table at 148..228.
    ElfImage(bool is64, bool bigEndian) : is64_(is64), big_(bigEndian)
    {
        const std::size_t header = is64 ? 64 : 52, phent = is64 ? 56 : 32, shent = is64 ? 64 : 40;
        bytes_.assign(header, 0);
        std::memcpy(bytes_.data(), "\x7F" "ELF", 4);
        bytes_[4] = is64 ? 2 : 1;
        bytes_[5] = bigEndian ? 2 : 1;
        bytes_[6] = 1;
        bytes_.resize(header + phent, 0);
        noteOffset = bytes_.size();
        // The build-id note comes first, so the walk must step over one note to reach the version
        // note.
        note(4, 3, "GNU", std::vector<std::uint8_t>(20, 0xAB));
        versionNoteOffset = bytes_.size();
        std::vector<std::uint8_t> desc(8);
        for (int i = 0; i < 4; ++i)
            put(desc, 2 * i, std::uint16_t(version[i]), 2);
        // A name size of 6 counts the trailing NUL of the name.
        note(6, 1, std::string("Kovex\0", 6), desc);
        noteSize = bytes_.size() - noteOffset;
        const std::size_t shoff = bytes_.size();
        // Section entry 0 stays all zeros, so its type is not SHT_NOTE and notesOf skips it.
        bytes_.resize(shoff + 2 * shent, 0);

        // File header: table offsets, entry sizes and counts.
        put(bytes_, is64 ? 32 : 28, header, is64 ? 8 : 4);   // e_phoff
        put(bytes_, is64 ? 40 : 32, shoff, is64 ? 8 : 4);    // e_shoff
        put(bytes_, phentsizeAt(), phent, 2);
        put(bytes_, phnumAt(), 1, 2);
        put(bytes_, shentsizeAt(), shent, 2);
        put(bytes_, shnumAt(), 2, 2);
        // Program header: PT_NOTE, offset, file size, alignment.
        put(bytes_, header, 4, 4);
        put(bytes_, header + (is64 ? 8 : 4), noteOffset, is64 ? 8 : 4);
        put(bytes_, header + (is64 ? 32 : 16), noteSize, is64 ? 8 : 4);
        put(bytes_, header + (is64 ? 48 : 28), 4, is64 ? 8 : 4);
        // Section 1: SHT_NOTE, offset, size, alignment.
        sectionAt = shoff + shent;
        // 7 is SHT_NOTE, the section type findVersionNote looks for.
        put(bytes_, sectionAt + 4, 7, 4);
        put(bytes_, sectionAt + (is64 ? 24 : 16), noteOffset, is64 ? 8 : 4);
        put(bytes_, sectionAt + (is64 ? 32 : 20), noteSize, is64 ? 8 : 4);
        put(bytes_, sectionAt + (is64 ? 48 : 32), 4, is64 ? 8 : 4);
    }

    // Positions in the file header of the entry sizes and counts, which the tests overwrite to
    // damage or hide a table.
    std::size_t phentsizeAt() const { return is64_ ? 54 : 42; }
    std::size_t phnumAt() const { return is64_ ? 56 : 44; }
    std::size_t shentsizeAt() const { return is64_ ? 58 : 46; }
    std::size_t shnumAt() const { return is64_ ? 60 : 48; }
    std::size_t shoffAt() const { return is64_ ? 40 : 32; }
    std::size_t sectionOffsetAt() const { return sectionAt + (is64_ ? 24 : 16); }
    std::size_t sectionSizeAt() const { return sectionAt + (is64_ ? 32 : 20); }
    int word() const { return is64_ ? 8 : 4; }
    bool is64() const { return is64_; }

    // Writes in the image's byte order, so a damaged field is decoded by findVersionNote as the
    // value given here.
    void set(std::size_t at, std::uint64_t value, int width) { put(bytes_, at, value, width); }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

    // 258 and 4660 each have two different non-zero bytes, so a reader using the wrong byte order
    // gives other numbers; 65535 uses all 16 bits.
    static constexpr std::uint16_t version[4] = {7, 258, 4660, 65535};
    std::size_t noteOffset = 0, noteSize = 0, versionNoteOffset = 0, sectionAt = 0;

private:
    void put(std::vector<std::uint8_t>& to, std::size_t at, std::uint64_t value, int width) const
    {
        // Puts the least significant byte of value first for little-endian and last for
        // big-endian: 0x0102 with width 2 becomes 02 01 or 01 02.
        for (int i = 0; i < width; ++i)
            to[at + (big_ ? width - 1 - i : i)] = std::uint8_t(value >> (8 * i));
    }
    void note(std::uint32_t nameSize, std::uint32_t type, const std::string& name, const std::vector<std::uint8_t>& desc)
    {
        std::vector<std::uint8_t> n(12, 0);
        put(n, 0, nameSize, 4);
        put(n, 4, desc.size(), 4);
        put(n, 8, type, 4);
        n.insert(n.end(), name.begin(), name.end());
        // Pads the name to a multiple of 4, matching the alignment of 4 that both tables declare.
        n.resize((n.size() + 3) / 4 * 4, 0);
        n.insert(n.end(), desc.begin(), desc.end());
        n.resize((n.size() + 3) / 4 * 4, 0);
        bytes_.insert(bytes_.end(), n.begin(), n.end());
    }

    bool is64_, big_;
    std::vector<std::uint8_t> bytes_;
};

// Reads from memory; a read past the end is a fault of the reader, not of the file.
std::optional<VersionNumbers> find(const std::vector<std::uint8_t>& bytes, std::size_t size)
{
    // size can be smaller than bytes.size(), so the image acts as a file cut at size; any read
    // past that is a test failure rather than a plain false.
    return findVersionNote(size, [&](std::uint64_t offset, std::uint64_t length, void* out) {
        if (offset > size || length > size - offset) {
            ADD_FAILURE() << "read of " << length << " bytes at " << offset << " past " << size;
            return false;
        }
        std::memcpy(out, bytes.data() + offset, length);
        return true;
    });
}

const VersionNumbers Expected = {7, 258, 4660, 65535};

struct Layout { bool is64; bool big; const char* name; };
const Layout Layouts[] = {{true, false, "64 LE"}, {true, true, "64 BE"}, {false, false, "32 LE"}, {false, true, "32 BE"}};

TEST(ElfVersionNote, FoundInEveryWordSizeAndByteOrderThroughEitherTable)
{
    for (const Layout& l : Layouts) {
        ElfImage whole(l.is64, l.big);
        EXPECT_EQ(find(whole.bytes(), whole.bytes().size()), Expected) << l.name;
        ElfImage sectionsOnly(l.is64, l.big);
        // Zero program-header entries make notesOf skip the segments, so only the section table
        // can find the note; the next image zeroes the section count instead.
        sectionsOnly.set(sectionsOnly.phnumAt(), 0, 2);
        EXPECT_EQ(find(sectionsOnly.bytes(), sectionsOnly.bytes().size()), Expected) << l.name << " sections";
        ElfImage segmentsOnly(l.is64, l.big);
        segmentsOnly.set(segmentsOnly.shnumAt(), 0, 2);
        EXPECT_EQ(find(segmentsOnly.bytes(), segmentsOnly.bytes().size()), Expected) << l.name << " segments";
    }
}

TEST(ElfVersionNote, DamagedFilesHaveNoVersion)
{
    struct Damage { const char* what; std::function<void(ElfImage&)> apply; };
    // Each damage alone must make the search return nullopt in all four layouts; the huge name and
    // description damage the build-id note, so the walk gives up the area before it reaches the
    // version note.
    const std::vector<Damage> damages = {
        {"other note name", [](ElfImage& e) { e.bytes()[e.versionNoteOffset + 12 + 4] = 'y'; }},
        {"other note type", [](ElfImage& e) { e.set(e.versionNoteOffset + 8, 2, 4); }},
        {"short description", [](ElfImage& e) { e.set(e.versionNoteOffset + 4, 6, 4); }},
        {"huge name before it", [](ElfImage& e) { e.set(e.noteOffset, 0xFFFFFFF0u, 4); }},
        {"huge description before it", [](ElfImage& e) { e.set(e.noteOffset + 4, 0xFFFFFFF0u, 4); }},
        {"not ELF", [](ElfImage& e) { e.bytes()[1] = 'X'; }},
        {"unknown word size", [](ElfImage& e) { e.bytes()[4] = 3; }},
        {"unknown byte order", [](ElfImage& e) { e.bytes()[5] = 0; }},
        {"tables past the end", [](ElfImage& e) {
             // A section table 8 bytes before the end cannot hold two entries, and a
             // program-header offset of all ones (0xFFFFFFFF in 32-bit, since set writes only the
             // word's bytes) fails the fits check.
             e.set(e.shoffAt(), e.bytes().size() - 8, e.word());
             e.set(e.is64() ? 32 : 28, ~0ull, e.word());
         }},
        {"too many entries", [](ElfImage& e) {
             // 0xFFFF passes the count limit, but that many entries cannot fit in the file.
             e.set(e.shnumAt(), 0xFFFF, 2);
             e.set(e.phnumAt(), 0xFFFF, 2);
         }},
        {"entries too small", [](ElfImage& e) {
             // 8 is below the minimum entry size of either word size.
             e.set(e.shentsizeAt(), 8, 2);
             e.set(e.phentsizeAt(), 8, 2);
         }},
    };
    for (const Layout& l : Layouts) {
        for (const Damage& d : damages) {
            ElfImage image(l.is64, l.big);
            d.apply(image);
            EXPECT_EQ(find(image.bytes(), image.bytes().size()), std::nullopt) << l.name << ": " << d.what;
        }
    }
}

TEST(ElfVersionNote, NoteAreaOutsideTheFileIsIgnored)
{
    for (const Layout& l : Layouts) {
        // 0x7FFFFFF0 lies far past the file, and the second offset is all ones for the word size,
        // which fits must reject without wrapping.
        for (std::uint64_t offset : {std::uint64_t(0x7FFFFFF0), ~std::uint64_t(0) >> (l.is64 ? 0 : 32)}) {
            ElfImage image(l.is64, l.big);
            image.set(image.phnumAt(), 0, 2);
            image.set(image.sectionOffsetAt(), offset, image.word());
            EXPECT_EQ(find(image.bytes(), image.bytes().size()), std::nullopt) << l.name;
        }
        ElfImage image(l.is64, l.big);
        image.set(image.phnumAt(), 0, 2);
        // A size equal to the whole file, starting at noteOffset, runs past the end, so the
        // section's area is dropped.
        image.set(image.sectionSizeAt(), image.bytes().size(), image.word());
        EXPECT_EQ(find(image.bytes(), image.bytes().size()), std::nullopt) << l.name;
    }
}

// Every truncation of the file: the version is found exactly when its note is still whole (the
// program headers still name it after the section table is cut off).
TEST(ElfVersionNote, TruncatedFileHasAVersionOnlyWhileItsNoteIsWhole)
{
    for (const Layout& l : Layouts) {
        ElfImage image(l.is64, l.big);
        // 184 for the 64-bit image and 148 for the 32-bit one.
        const std::size_t noteEnd = image.noteOffset + image.noteSize;
        // Sizes below the header fail the first checks; from noteEnd on, the section table may be
        // cut but the program header, which lies before the note, still names it.
        for (std::size_t size = 0; size < image.bytes().size(); ++size) {
            const auto found = find(image.bytes(), size);
            EXPECT_EQ(found.has_value(), size >= noteEnd) << l.name << " cut at " << size;
        }
    }
}

} // namespace
} // namespace kv::files
