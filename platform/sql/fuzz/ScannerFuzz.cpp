// Any text scans into tokens whose exact sources, one after another, are the text itself.

#include "platform/sql/TScannerSQL.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    kv::sql::TScannerSQL scanner(text);
    scanner.SetCommentMarker(size > 0 && data[0] == '#' ? "#!" : "");
    scanner.Scan();
    std::string rebuilt;
    for (const auto& token : scanner.Tokens()) rebuilt += scanner.SourceText(token);
    if (rebuilt != text || scanner.Tokens().back().Kind != kv::sql::TokenKind::EndOfText) std::abort();
    return 0;
}
