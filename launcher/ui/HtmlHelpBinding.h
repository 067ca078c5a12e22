#pragma once
// The launcher's binding to compiled help, in the terms of the system's help call: a command and
// its data. The help is shown by the platform's viewer (platform/app/HtmlHelp.h); it is available
// when a viewer is configured.

#include <cstdint>
#include <string>

class QWidget;

namespace kv::launcher {

// The commands the launcher gives.
inline constexpr std::uint32_t HH_DISPLAY_TOPIC = 0x0000;   // the file's first page
inline constexpr std::uint32_t HH_DISPLAY_TOC = 0x0001;     // its table of contents
inline constexpr std::uint32_t HH_HELP_CONTEXT = 0x000F;    // the topic of context `data`

bool HtmlHelpAvailable();

// Non-zero when the help was shown (or its viewer's failure was reported to the user); 0 when no
// viewer is configured, the file is missing or the command is not one of the above.
std::intptr_t CallHtmlHelp(QWidget* window, const std::string& file, std::uint32_t command, std::uintptr_t data);

} // namespace kv::launcher
