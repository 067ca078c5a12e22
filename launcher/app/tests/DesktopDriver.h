#pragma once
// What a person does on the X display with programs this process did not start itself: real input
// events through xdotool (the XTEST extension: keys, typing, mouse clicks), windows found by their
// names or by the program that shows them, and pictures of the whole screen, in which a text is
// looked for as the programs draw it with the display's default font.

#include <QImage>
#include <QRect>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kv::launcher::road {

using WindowId = std::string;

// Runs xdotool with `arguments`; its standard output (empty when it failed or found nothing).
std::string Xdo(const std::vector<std::string>& arguments);

// The visible windows whose name matches the regular expression `name` (xdotool's search).
std::vector<WindowId> VisibleWindows(const std::string& name);
// Every visible top-level window.
std::vector<WindowId> AllVisibleWindows();
// The pid the window's program gave it (_NET_WM_PID); 0 when it gave none.
pid_t WindowPid(const WindowId& window);
// The window's name (title).
std::string WindowName(const WindowId& window);
// The window's place on the screen.
QRect WindowGeometry(const WindowId& window);
// The screen's size.
QRect ScreenGeometry();

// Gives the window the keyboard focus (no window manager does it on the virtual display).
void Focus(const WindowId& window);
// Presses the keys, one after the other (xdotool key names: "Return", "Escape", "alt+a").
void Key(const std::vector<std::string>& keys);
// Types the text, key by key.
void Type(const std::string& text);
// Moves the pointer to `at` (screen coordinates) and clicks the left button `count` times.
void Click(QPoint at, int count = 1);

// Polls `done` every few milliseconds until it holds or `limit` passed; false then.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// The whole screen as the X server shows it.
QImage ScreenPicture();
// Saves the picture as <name>.png in the folder `folder` (made when missing).
void KeepPicture(const QImage& picture, const std::filesystem::path& folder, const std::string& name);

// Where `text` is drawn inside `area` of the picture, in the display's default font family at its
// default size or another a user may choose (7 to 14 points), regular or bold, any colour on a
// plain background, starting at a whole pixel (a text's start, not a word inside a line): the
// rectangle of its letters, or nothing.
std::optional<QRect> FindText(const QImage& picture, const QString& text, QRect area);


} // namespace kv::launcher::road
