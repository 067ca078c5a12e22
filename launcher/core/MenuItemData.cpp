#include "launcher/core/MenuItemData.h"

namespace kv::launcher {

namespace {

bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length in bytes of the UTF-8 sequence a lead byte announces (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

} // namespace

std::string CutToCharacters(std::string_view text, std::size_t characters)
{
    std::size_t pos = 0;
    for (std::size_t count = 0; count < characters && pos < text.size(); ++count) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[pos]));
        std::size_t next = pos + 1;
        // Take the continuation bytes the lead byte announces, as far as they are there.
        while (next < text.size() && next < pos + length && isContinuationByte(static_cast<unsigned char>(text[next])))
            ++next;
        pos = next;
    }
    return std::string(text.substr(0, pos));
}

std::string StripControlCharacters(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) out.push_back(c);
    }
    return out;
}

} // namespace kv::launcher
