#pragma once
// A record text of name=value lines, as a string list holds it: lines split at CR LF, LF or CR;
// names found without regard to case (the first line of a name counts); the text written back
// with CR LF after every line. The lines live in one buffer: a record is read far more often than
// it is changed, and reading it whole costs two allocations.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv::sysinfo {

class NameValueList {
public:
    NameValueList() = default;
    explicit NameValueList(std::string_view text) { SetText(text); }

    void SetText(std::string_view text);
    std::string Text() const;
    std::size_t Count() const { return spans_.size(); }
    std::string_view Line(std::size_t index) const { return {buffer_.data() + spans_[index].start, spans_[index].size}; }
    std::vector<std::string> Lines() const;

    int IndexOfName(std::string_view name) const;   // -1 when absent
    std::string Value(std::string_view name) const; // "" when absent
    // An empty value removes the line; a new name is appended; the line is written with `name`
    // as given.
    void SetValue(std::string_view name, std::string_view value);

private:
    struct Span {
        std::size_t start;
        std::size_t size;
    };
    std::string buffer_;
    std::vector<Span> spans_;
};

} // namespace kv::sysinfo
