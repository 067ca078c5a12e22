/*
 * Converts recSessionProperties to and from a text of Name=value lines. SessionTextWriter appends
 * CR LF lines: texts are made single-line and skipped when empty, integers are written in decimal,
 * and booleans as -1 or 0. SessionTextValues indexes a text's lines by offsets and looks names up
 * without regard to case. The record conversions walk SessionFields with one visitor branch per
 * member type, and a missing or unreadable field reads as empty, 0 or false.
 */
#include "server/objects/SessionPropertiesText.h"

#include "runtime/text/Text.h"
#include "server/objects/SessionPropertiesFields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace kv::objects {

namespace {

using R = recSessionProperties;

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The whole value as a decimal number, or nothing.
std::optional<std::int64_t> decimal(std::string_view value)
{
    std::int64_t n = 0;
    const char* end = value.data() + value.size();
    // from_chars takes a leading minus but no plus sign or blanks, so " 5" gives nothing. The
    // check that ptr reached the end rejects "12abc", and an int64 overflow fails through ec.
    const auto [ptr, ec] = std::from_chars(value.data(), end, n);
    if (value.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return n;
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::int32_t integerOf(std::optional<std::string_view> value)
{
    const std::optional<std::int64_t> n = value ? decimal(*value) : std::nullopt;
    // Values outside the int32 range read as 0: "3000000000" gives 0.
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return 0;
    return static_cast<std::int32_t>(*n);
}

bool booleanOf(std::optional<std::string_view> value)
{
    if (!value) return false;
    // Any nonzero number is true, so both -1 and 1 are true. Any other text is true only for
    // "True" in any case, so "yes" reads false.
    if (const std::optional<std::int64_t> n = decimal(*value)) return *n != 0;
    return text::asciiEqualsIgnoreCase(*value, "True");
}

} // namespace

void SessionTextWriter::addText(std::string_view name, std::string_view value)
{
    if (value.empty()) return;
    // singleLine keeps the value on one line, so it cannot split into further lines that would
    // read as other fields.
    text_.append(name).append("=").append(text::singleLine(value)).append("\r\n");
}

void SessionTextWriter::addInteger(std::string_view name, std::int32_t value)
{
    text_.append(name).append("=").append(std::to_string(value)).append("\r\n");
}

void SessionTextWriter::addBoolean(std::string_view name, bool value)
{
    text_.append(name).append(value ? "=-1\r\n" : "=0\r\n");
}

SessionTextValues::SessionTextValues(std::string_view text) : text_(text)
{
    // A line ends at CR LF, a lone CR or a lone LF, as a string list reads its text.
    std::size_t start = 0;
    while (start < text_.size()) {
        const std::size_t stop = std::min(text_.find_first_of("\r\n", start), text_.size());
        // A line without '=' is dropped. The name ends at the first '=', so a value may itself
        // hold '='.
        const std::size_t equals = line(start, stop - start).find('=');
        if (equals != std::string_view::npos)
            lines_.push_back({start, equals, start + equals + 1, stop - start - equals - 1, isAscii(line(start, equals))});
        // A CR LF pair takes two characters and a lone CR or LF takes one. After the last line,
        // start passes the end and the loop stops.
        start = stop + (text_.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
    }
}

std::string_view SessionTextValues::line(std::size_t start, std::size_t size) const
{
    return std::string_view(text_).substr(start, size);
}

std::optional<std::string_view> SessionTextValues::find(std::string_view name) const
{
    // Plain ASCII names (all the fields') compare without folding: simple case folding changes only
    // A to Z there. Any other name takes the full fold.
    const bool asciiName = isAscii(name);
    for (const Line& l : lines_) {
        const std::string_view lineName = line(l.nameStart, l.nameSize);
        // The first matching line wins, so a later line with the same name is ignored.
        if (asciiName && l.asciiName ? text::asciiEqualsIgnoreCase(lineName, name) : text::equalsIgnoreCase(lineName, name))
            return line(l.valueStart, l.valueSize);
    }
    return std::nullopt;
}

// Makes one pass over the lines and gives each name the first line matching it. The pass stops
// once every name has a value.
std::vector<std::optional<std::string_view>> SessionTextValues::findAll(std::span<const std::string_view> names) const
{
    std::vector<std::optional<std::string_view>> values(names.size());
    std::size_t left = names.size();
    for (const Line& l : lines_) {
        const std::string_view lineName = line(l.nameStart, l.nameSize);
        for (std::size_t i = 0; i < names.size() && left > 0; ++i) {
            if (values[i]) continue;
            // The size test rejects unequal ASCII names before the character compare.
            const bool same = l.asciiName && isAscii(names[i])
                                  ? lineName.size() == names[i].size() && text::asciiEqualsIgnoreCase(lineName, names[i])
                                  : text::equalsIgnoreCase(lineName, names[i]);
            if (same) {
                values[i] = line(l.valueStart, l.valueSize);
                --left;
                // A line fills at most one name, so a name listed twice takes the next matching
                // line.
                break;
            }
        }
        if (left == 0) break;
    }
    return values;
}

std::string SessionTextValues::text(std::string_view name) const
{
    return std::string(find(name).value_or(std::string_view()));
}

std::int32_t SessionTextValues::integer(std::string_view name) const
{
    return integerOf(find(name));
}

bool SessionTextValues::boolean(std::string_view name) const
{
    return booleanOf(find(name));
}

std::string SessionRecordToText(const recSessionProperties& session)
{
    SessionTextWriter writer;
    for (const SessionField& field : SessionFields) {
        std::visit(Overloaded{
                       [&](std::string R::*m) { writer.addText(field.name, session.*m); },
                       [&](std::int32_t R::*m) { writer.addInteger(field.name, session.*m); },
                       [&](bool R::*m) { writer.addBoolean(field.name, session.*m); },
                       [&](enQryType R::*m) { writer.addInteger(field.name, session.*m); },
                       [&](enTypeUser R::*m) { writer.addInteger(field.name, session.*m); },
                   },
                   field.member);
    }
    return writer.text();
}

recSessionProperties SessionRecordFromText(std::string_view text)
{
    // Built once, in SessionFields order, so found[i] belongs to field i.
    static const std::array<std::string_view, SessionFields.size()> names = [] {
        std::array<std::string_view, SessionFields.size()> all{};
        for (std::size_t i = 0; i < SessionFields.size(); ++i) all[i] = SessionFields[i].name;
        return all;
    }();
    const SessionTextValues values(text);
    const std::vector<std::optional<std::string_view>> found = values.findAll(names);
    recSessionProperties session;
    for (std::size_t i = 0; i < SessionFields.size(); ++i) {
        const SessionField& field = SessionFields[i];
        const std::optional<std::string_view>& value = found[i];
        std::visit(Overloaded{
                       [&](std::string R::*m) { session.*m = std::string(value.value_or(std::string_view())); },
                       [&](std::int32_t R::*m) { session.*m = integerOf(value); },
                       [&](bool R::*m) { session.*m = booleanOf(value); },
                       [&](enQryType R::*m) { session.*m = static_cast<enQryType>(integerOf(value)); },
                       [&](enTypeUser R::*m) { session.*m = static_cast<enTypeUser>(integerOf(value)); },
                   },
                   field.member);
    }
    return session;
}

void MakeTextsSingleLine(recSessionProperties& session)
{
    for (const SessionField& field : SessionFields) {
        if (const auto* member = std::get_if<std::string R::*>(&field.member)) {
            std::string& value = session.**member;
            // Only values holding CR, LF or NUL are rewritten. The three-byte view makes the NUL
            // part of the search set.
            if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) value = text::singleLine(value);
        }
    }
}

} // namespace kv::objects
