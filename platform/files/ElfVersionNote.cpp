/*
 * Reads an ELF file through a caller-supplied reader and returns the four 16-bit numbers of the
 * first note whose name, type and description size match the version note. findVersionNote checks
 * the identification bytes, builds an ElfLayout for word size and byte order, and describes the
 * section table and the program-header table as two Table values. notesOf turns each table into a
 * list of bounded NoteArea entries, and versionIn walks the notes of one area once its bytes are
 * in memory. Sections are searched before segments and the first match wins. Every offset and size
 * is checked against fileSize before the reader is asked for it.
 */
#include "platform/files/ElfVersionNote.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace kv::files {

namespace {

constexpr std::uint32_t SHT_NOTE = 7;
constexpr std::uint32_t PT_NOTE = 4;
constexpr std::uint32_t VersionNoteType = 1;
// The name is compared together with its trailing NUL, so a matching note must declare a name size
// of exactly 6.
constexpr std::string_view VersionNoteName{"Kovex\0", 6};
constexpr std::uint64_t MaxNoteArea = 1u << 20;   // a larger note area is not ours
constexpr std::uint64_t MaxAreas = 4096;           // notes are few; a header claiming more is damaged

// A view of the ELF header's conventions: word size and byte order.
class ElfLayout {
public:
    ElfLayout(bool is64, bool bigEndian) : is64_(is64), bigEndian_(bigEndian) {}
    bool is64() const { return is64_; }

    // Builds the value most significant byte first: for the bytes 01 02, a big-endian layout gives
    // 0x0102, and a little-endian one reads index 1 first and gives 0x0201.
    std::uint64_t number(const std::uint8_t* p, int bytes) const
    {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const int index = bigEndian_ ? i : bytes - 1 - i;
            value = (value << 8) | p[index];
        }
        return value;
    }
    std::uint64_t word(const std::uint8_t* p) const { return number(p, is64_ ? 8 : 4); }   // address or offset

private:
    bool is64_;
    bool bigEndian_;
};

struct NoteArea {
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t alignment;
};

// Written as a subtraction so that offset + size cannot wrap: offset 10 with size ~0 against
// fileSize 100 fails because ~0 > 90.
bool fits(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

// Rounds up to a multiple of alignment, e.g. 6 with alignment 4 gives 8; the callers here only
// pass 4 or 8.
std::uint64_t padded(std::uint64_t size, std::uint64_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

// The version in one area of notes, walking note by note.
std::optional<VersionNumbers> versionIn(const std::vector<std::uint8_t>& area, std::uint64_t alignment, const ElfLayout& elf)
{
    std::uint64_t pos = 0;
    // pos never passes area.size() (it is checked after each step), so this subtraction cannot
    // wrap; fewer than 12 bytes left cannot hold a note header, and the walk ends without a
    // version.
    while (area.size() - pos >= 12) {
        const std::uint8_t* header = area.data() + pos;
        const std::uint64_t nameSize = elf.number(header, 4);
        const std::uint64_t descSize = elf.number(header + 4, 4);
        const std::uint64_t type = elf.number(header + 8, 4);
        const std::uint64_t nameAt = pos + 12;
        const std::uint64_t descAt = nameAt + padded(nameSize, alignment);
        // A name or description running past the area gives up on the whole area; later notes in
        // it are not tried.
        if (descAt > area.size() || descSize > area.size() - descAt)
            return std::nullopt;
        const std::string_view name(reinterpret_cast<const char*>(area.data() + nameAt), nameSize);
        // A descSize of 8 holds exactly four 16-bit numbers; a note with the right name and type
        // but another size is stepped over.
        if (name == VersionNoteName && type == VersionNoteType && descSize == 8) {
            VersionNumbers version{};
            for (int i = 0; i < 4; ++i)
                version[i] = static_cast<std::uint16_t>(elf.number(area.data() + descAt + 2 * i, 2));
            return version;
        }
        // A huge descSize puts pos past the area, which ends the walk below instead of reading out
        // of bounds.
        pos = descAt + padded(descSize, alignment);
        if (pos > area.size())
            return std::nullopt;
    }
    return std::nullopt;
}

// The note areas named by a table of headers (sections or segments).
struct Table {
    std::uint64_t offset, count, entrySize;
    // The standard entry size for the word size; a smaller declared entry could not hold the
    // fields read at typeAt through alignAt.
    std::uint64_t minEntrySize;
    std::uint32_t noteType;
    int typeAt, offsetAt, sizeAt, alignAt;   // positions of the fields in one entry
};

std::vector<NoteArea> notesOf(const Table& table, const ElfLayout& elf, std::uint64_t fileSize, const ReadAt& read)
{
    std::vector<NoteArea> areas;
    // A count of at most 0xFFFF and an entry size of at most 1024 keep count * entrySize below
    // 2^26, so the product cannot overflow before fits checks it; an offset of 0 means the file
    // has no such table.
    if (table.offset == 0 || table.count == 0 || table.count > 0xFFFF || table.entrySize < table.minEntrySize ||
        table.entrySize > 1024 || !fits(table.offset, table.count * table.entrySize, fileSize))
        return areas;
    std::vector<std::uint8_t> entries(table.count * table.entrySize);
    if (!read(table.offset, entries.size(), entries.data()))
        return areas;
    for (std::uint64_t i = 0; i < table.count && areas.size() < MaxAreas; ++i) {
        const std::uint8_t* entry = entries.data() + i * table.entrySize;
        if (elf.number(entry + table.typeAt, 4) != table.noteType)
            continue;
        NoteArea area{elf.word(entry + table.offsetAt), elf.word(entry + table.sizeAt), elf.word(entry + table.alignAt)};
        // Any alignment other than 8, including 0 and 1, is taken as 4.
        area.alignment = area.alignment == 8 ? 8 : 4;
        // An oversized or out-of-file area is dropped on its own; the other areas of the table
        // still count.
        if (area.size <= MaxNoteArea && fits(area.offset, area.size, fileSize))
            areas.push_back(area);
    }
    return areas;
}

} // namespace

std::optional<VersionNumbers> findVersionNote(std::uint64_t fileSize, const ReadAt& read)
{
    // Sized for the 64-bit header, but only the 16 identification bytes are read first, so the
    // word size and byte order are known before the rest of the header is read.
    std::uint8_t ident[64] = {};
    if (fileSize < 52 || !read(0, 16, ident) || std::memcmp(ident, "\x7F" "ELF", 4) != 0)
        return std::nullopt;
    // ident[4] is the ELF class (1 is 32-bit, 2 is 64-bit) and ident[5] the data encoding (1 is
    // little-endian, 2 is big-endian); any other value ends the search.
    if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2))
        return std::nullopt;
    const ElfLayout elf(ident[4] == 2, ident[5] == 2);
    const std::uint64_t headerSize = elf.is64() ? 64 : 52;
    // Re-reads from offset 0 to fill the whole header, now that its size for this word size is
    // known.
    if (fileSize < headerSize || !read(0, headerSize, ident))
        return std::nullopt;

    // Field positions of the file header, the section header and the program header.
    const bool w = elf.is64();
    // Per table, in order: table offset, entry count, entry size, minimum entry size, wanted entry
    // type, then the positions of the type, offset, size and alignment fields within one entry.
    const Table sections{elf.word(ident + (w ? 40 : 32)), elf.number(ident + (w ? 60 : 48), 2), elf.number(ident + (w ? 58 : 46), 2),
                         w ? 64u : 40u, SHT_NOTE, 4, w ? 24 : 16, w ? 32 : 20, w ? 48 : 32};
    const Table segments{elf.word(ident + (w ? 32 : 28)), elf.number(ident + (w ? 56 : 44), 2), elf.number(ident + (w ? 54 : 42), 2),
                         w ? 56u : 32u, PT_NOTE, 0, w ? 8 : 4, w ? 32 : 16, w ? 48 : 28};

    // The section table goes first; the program headers are only tried when no section area yields
    // a version.
    for (const Table& table : {sections, segments}) {
        for (const NoteArea& area : notesOf(table, elf, fileSize, read)) {
            std::vector<std::uint8_t> bytes(area.size);
            // An area that cannot be read is skipped, and the next area or table is still tried.
            if (!read(area.offset, area.size, bytes.data()))
                continue;
            if (auto version = versionIn(bytes, area.alignment, elf))
                return version;
        }
    }
    return std::nullopt;
}

} // namespace kv::files
