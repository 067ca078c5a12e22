/*
 * Escapes and unescapes XML's three markup characters; unescaping goes through a local helper that
 * replaces every non-overlapping occurrence of one substring, scanning from left to right.
 */
#include "platform/db/XmlText.h"

namespace kv {

namespace {

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // The search resumes after the end of each match, so text that was just inserted is never
    // searched again in the same pass.
    for (std::size_t hit; (hit = text.find(from, start)) != std::string_view::npos; start = hit + from.size()) {
        out.append(text, start, hit - start);
        out.append(to);
    }
    out.append(text, start);
    return out;
}

} // namespace

std::string XMLEscape(std::string_view text)
{
    std::string out;
    // An eighth extra is reserved for the longer entity forms.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string XMLUnescape(std::string_view text)
{
    // Three passes on purpose: each replacement sees the result of the one before.
    return replaceAll(replaceAll(replaceAll(text, "&lt;", "<"), "&gt;", ">"), "&amp;", "&");
}

} // namespace kv
