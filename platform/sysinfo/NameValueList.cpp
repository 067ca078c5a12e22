/*
 * Stores a record's lines as spans into one text buffer and looks up name=value lines by name.
 * SetText copies the text and records one span per line. Line, Text and Lines read through the
 * spans, and SetValue appends new bytes and repoints or adds a span. The buffer only grows until
 * the next SetText.
 */
#include "platform/sysinfo/NameValueList.h"

#include "runtime/text/Text.h"

namespace kv::sysinfo {

namespace {

std::string_view nameOf(std::string_view line)
{
    const auto equals = line.find('=');
    // A line without '=' has an empty name, as does one starting with '='; lookups skip both.
    return equals == std::string_view::npos ? std::string_view() : line.substr(0, equals);
}

bool isAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

} // namespace

void NameValueList::SetText(std::string_view text)
{
    buffer_.assign(text);
    spans_.clear();
    std::size_t start = 0;
    // A trailing line end adds no empty last line: "a\r\nb\n" gives two spans, while "a\n\nb"
    // keeps the empty middle line.
    while (start < buffer_.size()) {
        const auto end = buffer_.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            spans_.push_back({start, buffer_.size() - start});
            break;
        }
        spans_.push_back({start, end - start});
        // CR followed by LF ends a line as one pair; a lone CR or a lone LF ends it alone.
        start = end + (buffer_[end] == '\r' && end + 1 < buffer_.size() && buffer_[end + 1] == '\n' ? 2 : 1);
    }
}

std::string NameValueList::Text() const
{
    std::string text;
    // Two extra bytes per line for the CR LF each line gets.
    text.reserve(buffer_.size() + 2 * spans_.size());
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        text += Line(i);
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> NameValueList::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(spans_.size());
    for (std::size_t i = 0; i < spans_.size(); ++i) lines.emplace_back(Line(i));
    return lines;
}

int NameValueList::IndexOfName(std::string_view name) const
{
    const bool asciiName = isAscii(name);
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const std::string_view candidate = nameOf(Line(i));
        if (candidate.empty()) continue;
        // ASCII names (all the records' names) compare without folding whole texts.
        const bool ascii = asciiName && isAscii(candidate);
        // If either side has a byte of 0x80 or above, the full case-insensitive comparison is
        // used.
        if (ascii ? text::asciiEqualsIgnoreCase(candidate, name) : text::equalsIgnoreCase(candidate, name))
            return static_cast<int>(i);
    }
    return -1;
}

std::string NameValueList::Value(std::string_view name) const
{
    const int index = IndexOfName(name);
    if (index < 0) return {};
    const std::string_view line = Line(static_cast<std::size_t>(index));
    // The value runs from the first '=': for "a=b=c" it is "b=c". IndexOfName only returns lines
    // with a non-empty name, so '=' is always found.
    return std::string(line.substr(line.find('=') + 1));
}

void NameValueList::SetValue(std::string_view name, std::string_view value)
{
    const int index = IndexOfName(name);
    if (value.empty()) {
        // Removing a line shifts the indexes of all later lines down by one; an absent name with
        // an empty value changes nothing.
        if (index >= 0) spans_.erase(spans_.begin() + index);
        return;
    }
    // The new line goes to the end of the buffer; a replaced line's old bytes stay unused.
    const Span span{buffer_.size(), name.size() + 1 + value.size()};
    buffer_ += name;
    buffer_ += '=';
    buffer_ += value;
    if (index >= 0)
        spans_[static_cast<std::size_t>(index)] = span;
    else
        spans_.push_back(span);
}

} // namespace kv::sysinfo
