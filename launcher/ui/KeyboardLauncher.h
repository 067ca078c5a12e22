#pragma once
// The on-screen keyboard for touch-screen workstations: whether the installation's client
// configuration asks for it, the text size of that mode, the rectangle of the control being typed
// into as the keyboard program's command line, and the start of the keyboard program through the
// auxiliary programs' manager.

#include <string>

class QWidget;

namespace kv::launcher {

class TAdministraProcesos;

// The keyboard program, found in the manager's start folder (the platform's common client files).
inline constexpr const char* KeyboardProgram = "kvteclado";
// The text size the main window gives its bars and menu trees in keyboard mode.
inline constexpr int KeyboardModeFontSize = 12;

// "MostrarTeclado" of the installation's client configuration, false when absent; raises what the
// system-information gateway raises (and EConvertError for a value that is no Boolean).
bool ShowKeyboardSetting(const std::string& installationId);

// "<top> <height> <right> <width>" of `control` in screen pixels: the screen point of its client
// origin gives the top, the screen point of (width, height) the right edge. Without a control, the
// control with the keyboard focus; without one either, empty.
std::string FocusedControlPosition(const QWidget* control = nullptr);

// Starts the keyboard under the focused control unless it already runs (a running keyboard is left
// where it is), to be closed when the manager goes.
void ShowKeyboard(TAdministraProcesos& manager);

} // namespace kv::launcher
