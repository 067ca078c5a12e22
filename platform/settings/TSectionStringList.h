#pragma once
// A list of text lines that reads the sections of an ini-like text: "[Files]" and the lines under
// it up to the next section header. Unlike an ini file, the lines of a section are kept whole
// (masks, folder names), in order, duplicates included.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TSectionStringList {
public:
    TSectionStringList() = default;

    // Replaces the lines with those of `text` (CR LF, LF or CR line ends; a UTF-8 BOM dropped).
    void SetText(std::string_view text);
    // Throws kv::EFOpenError when the file cannot be read (or is larger than 16 MiB).
    void LoadFromFile(const std::filesystem::path& file);
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Clear() { lines_.clear(); }

    std::size_t Count() const { return lines_.size(); }
    const std::string& operator[](std::size_t index) const { return lines_.at(index); }
    const std::vector<std::string>& Strings() const { return lines_; }

    // The trimmed line is not empty, starts with "[" and ends with "]".
    static bool IsSection(std::string_view Line);
    // Appends to Dest the lines after the first line equal to "[" + Name + "]" (the whole line,
    // ignoring case) up to the next section header or the end. A missing section adds nothing.
    void ReadSection(std::string_view Name, std::vector<std::string>& Dest) const;

private:
    std::vector<std::string> lines_;
};

} // namespace kv
