#pragma once
// Compiled help opened at a context. There is no help library on this system: the viewer is the
// program named by the environment variable KOVEX_HELP_VIEWER, started with the help file and the
// context number as its two arguments.

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

// False for a missing file, and when no viewer is configured (the help library cannot be loaded).
// When the viewer cannot be started, the error message "Tópico de la ayuda no encontrada" is shown
// (caption "Error") and the answer is still true, as the help library's own failure would be.
bool ShowHtmlHelp(const std::string& file, std::int32_t context, std::intptr_t ownerWindow);

// Where the error message goes: the launcher shows it in a message box; by default it is written
// to the standard error.
using HelpErrorReporter = std::function<void(std::intptr_t owner, const std::string& text, const std::string& caption)>;
void SetHelpErrorReporter(HelpErrorReporter reporter);

} // namespace kv
