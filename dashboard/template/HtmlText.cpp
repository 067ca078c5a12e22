/*
 * Escapes recordset text for HTML and finds template markers regardless of ASCII case; escapeHtml
 * just runs appendEscapedHtml into a fresh string.
 */
#include "dashboard/template/HtmlText.h"

#include <algorithm>

namespace kv::dashboard {

void appendEscapedHtml(std::string& out, std::string_view value)
{
    for (const char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
}

std::string escapeHtml(std::string_view value)
{
    std::string out;
    // Reserves only the input length, so each escaped character grows the string further.
    out.reserve(value.size());
    appendEscapedHtml(out, value);
    return out;
}

std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from)
{
    // Only A to Z are folded, so the bytes of non-ASCII characters must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (from > text.size()) return std::string_view::npos;
    const auto it = std::search(text.begin() + std::ptrdiff_t(from), text.end(), needle.begin(), needle.end(),
                                [&](char a, char b) { return lower(a) == lower(b); });
    // An empty needle matches at `from` itself, because std::search then returns its first
    // iterator.
    return it == text.end() && !needle.empty() ? std::string_view::npos : std::size_t(it - text.begin());
}

} // namespace kv::dashboard
