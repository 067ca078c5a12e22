#pragma once
// The session-properties text: one "Name=value" line per field of a session, ended by CR LF, in the
// record's field order. Integers and enumerations are decimal, booleans "-1" or "0"; a text field
// that is empty gives no line. CR, LF and NUL in a value are written as blanks, so no value can add
// a line (a terminal name cannot smuggle in "TotalAccess=-1").
//
// Reading matches names ignoring case and takes the first line of a name; only the first "="
// splits, so connection strings keep theirs. A missing text is empty; a missing or non-numeric
// integer is 0; a boolean is true for a non-zero number or "True" in any case, false otherwise.
// The installation number is written "HlNumber"; "HLNumber" reads the same.

#include "server/objects/recSessionProperties.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::objects {

std::string SessionRecordToText(const recSessionProperties& session);
recSessionProperties SessionRecordFromText(std::string_view text);
// Blanks in place of CR, LF and NUL in the record's texts, as its text holds them: a record handed
// over as it is then carries the same values as one written to text and read back.
void MakeTextsSingleLine(recSessionProperties& session);

// Builds a properties text line by line, for writers that take their values elsewhere than from a
// record (the session object's own properties).
class SessionTextWriter {
public:
    void addText(std::string_view name, std::string_view value);   // nothing when the value is empty
    void addInteger(std::string_view name, std::int32_t value);
    void addBoolean(std::string_view name, bool value);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// A properties text split into its lines once, then read by field name with the rules above.
class SessionTextValues {
public:
    explicit SessionTextValues(std::string_view text);

    // The value of the first line of that name; valid while this object lives.
    std::optional<std::string_view> find(std::string_view name) const;
    // find() of every name at once, in one pass over the lines.
    std::vector<std::optional<std::string_view>> findAll(std::span<const std::string_view> names) const;
    std::string text(std::string_view name) const;
    std::int32_t integer(std::string_view name) const;
    bool boolean(std::string_view name) const;

private:
    struct Line {
        std::size_t nameStart, nameSize, valueStart, valueSize;
        bool asciiName;
    };
    std::string_view line(std::size_t start, std::size_t size) const;

    std::string text_;
    std::vector<Line> lines_;
};

} // namespace kv::objects
