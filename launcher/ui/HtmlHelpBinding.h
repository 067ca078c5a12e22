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

// What the user is told when help is asked for and no viewer is set up: the setting to set.
inline constexpr const char* NoHelpViewerText =
    "No hay un visor de ayuda configurado. Indique el programa que muestra la ayuda en la variable de "
    "entorno KOVEX_HELP_VIEWER.";
inline constexpr std::int32_t NoHelpViewerCode = 1477;   // its code in the message catalogue
// Without a viewer: writes NoHelpViewerText to the log and raises it, so that the one who asked for
// help is told why none comes: as the catalogue's result (ETalvo) when the installation's catalogue
// holds the text, else as a plain Exception. With one: nothing.
void RequireHtmlHelpViewer();

// The help of what a window shows now, as the help button of its error box asks for it: the help
// file and context of the last error shown over it (set before the box shows).
struct WindowHelp {
    std::string file;
    std::int32_t context = 0;
};
void SetWindowHelp(QWidget* window, const WindowHelp& help);
WindowHelp WindowHelpOf(const QWidget* window);

// Non-zero when the help was shown (or its viewer's failure was reported to the user); 0 when no
// viewer is configured, the file is missing or the command is not one of the above.
std::intptr_t CallHtmlHelp(QWidget* window, const std::string& file, std::uint32_t command, std::uintptr_t data);

} // namespace kv::launcher
