#pragma once
// How the kit's controls and dialogs read their texts: by resource string id, from the process's
// component texts. Texts with %s and %d are filled by Format; texts with %1, %2... by position.

#include "runtime/delphi/FormatArg.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The current text; ResourceStringError for an unknown id.
std::string componentText(std::string_view id);
// Format(componentText(id), args): "Qtr %d" in Spanish gives "3º Trimestre" for 3.
std::string formatComponentText(std::string_view id, const std::vector<FormatArg>& args);

// Replaces %1..%9 by the argument at that position; a marker without an argument, and any other
// "%", stays as written.
std::string fillPositional(std::string_view text, const std::vector<std::string>& args);

} // namespace kv
