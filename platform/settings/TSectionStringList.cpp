/*
 * Splits text into lines, from a string or a whole file, and reads the lines of a named section.
 */
#include "platform/settings/TSectionStringList.h"

#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <fstream>
#include <iterator>

namespace kv {

namespace {

constexpr std::uintmax_t MaxFileSize = 16u << 20;

} // namespace

void TSectionStringList::SetText(std::string_view text)
{
    lines_.clear();
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines_.emplace_back(text.substr(start));
            break;
        }
        lines_.emplace_back(text.substr(start, end - start));
        // A CR LF pair ends one line, and a lone CR or LF ends one each: "a\r\nb\n\nc" gives a, b,
        // an empty line and c. A final line end adds no empty line, because the loop stops at the
        // end of the text.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

void TSectionStringList::LoadFromFile(const std::filesystem::path& file)
{
    std::error_code error;
    // The size is checked before reading, so a file over 16,777,216 bytes is never loaded; a
    // missing file sets error.
    const auto size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in || size > MaxFileSize)
        throw EFOpenError("No se puede abrir el fichero \"" + file.string() + "\"");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail, which are expected; only bad means the read itself
    // failed.
    if (in.bad())
        throw EFOpenError("No se puede leer el fichero \"" + file.string() + "\"");
    SetText(content);
}

bool TSectionStringList::IsSection(std::string_view Line)
{
    const std::string trimmed = text::trim(Line);
    return !trimmed.empty() && trimmed.front() == '[' && trimmed.back() == ']';
}

void TSectionStringList::ReadSection(std::string_view Name, std::vector<std::string>& Dest) const
{
    const std::string header = "[" + std::string(Name) + "]";
    std::size_t i = 0;
    while (i < lines_.size() && !text::equalsIgnoreCase(lines_[i], header))
        ++i;
    // When no header matches, i equals the line count and ++i passes it, so nothing is appended.
    // The search compares the untrimmed line, while IsSection trims.
    for (++i; i < lines_.size() && !IsSection(lines_[i]); ++i)
        Dest.push_back(lines_[i]);
}

} // namespace kv
