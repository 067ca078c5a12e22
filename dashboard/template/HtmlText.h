#pragma once
// Small text helpers of the indicator page: escaping a value for HTML and finding the template's
// markers, which are ASCII and are found ignoring case.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::dashboard {

// The value as HTML text: & < > " and ' become entities, so no value can open a tag, close an
// attribute or start a placeholder.
std::string escapeHtml(std::string_view value);
void appendEscapedHtml(std::string& out, std::string_view value);

// Position of `needle` (ASCII) in `text` from `from` on, ignoring ASCII case; npos when absent.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from = 0);

} // namespace kv::dashboard
