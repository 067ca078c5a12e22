#pragma once
// The readable source of a message catalogue and the catalogue recordset built from it. The source
// is UTF-8 text, one row per code with eight tab-separated columns (code, title, message, help name,
// help context, buttons, error type, event); lines starting with "#" and the heading line "code..."
// are skipped. The recordset has the fields the result transport reads: ErrorCode, Title, Message,
// HelpName, HelpContext, Buttons, ErrorType, Evento (empty cells are Null).

#include "runtime/data/Recordset.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::demo {

struct CatalogueEntry {
    std::int32_t code = 0;
    std::string title;
    std::string message;
    std::string helpName;
    std::optional<std::int32_t> helpContext;
    std::optional<std::int32_t> buttons;
    std::optional<std::int32_t> errorType;
    std::string event;   // "" or one character
};

// EParserError "line N: ..." for a row with another column count, a code or integer that is not a
// number, a repeated code, an event longer than one character; and when the fallback rows 0 and
// 1000 are missing.
std::vector<CatalogueEntry> ParseCatalogueSource(std::string_view source);

RecordsetRef BuildCatalogue(const std::vector<CatalogueEntry>& entries);

} // namespace kv::demo
