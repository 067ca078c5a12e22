#pragma once
// What a box with the system's flags shows: its buttons, left to right, with their Spanish texts
// and the numbers they answer, the one that starts as default, the one that closing the box
// presses, its icon and whether it stays on top. Pure data, so that the mapping is tested without
// showing anything.
//
//   bits 0xF      kind: 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,
//                 5 Retry/Cancel (any other kind shows OK)
//   bits 0xF0     icon: 0x10 stop, 0x20 question, 0x30 exclamation, 0x40 information
//   bits 0x300    default button: the first, second, third or fourth (the first when there is none)
//   bit  0x4000   a last button "Ayuda" that asks for help without closing the box
//   bit  0x40000  the box stays above every other window

#include <cstdint>
#include <string>
#include <vector>

namespace kv::launcher {

// The numbers a box answers.
enum MessageBoxAnswer : std::int32_t {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

enum class MessageBoxIcon { None, Stop, Question, Exclamation, Information };

inline constexpr std::int32_t MB_HELP = 0x4000;
inline constexpr std::int32_t MB_TOPMOST = 0x40000;

struct MessageBoxButton {
    std::int32_t answer;
    std::string text;
    friend bool operator==(const MessageBoxButton&, const MessageBoxButton&) = default;
};

struct MessageBoxLayout {
    std::vector<MessageBoxButton> buttons;
    std::int32_t defaultAnswer = IDOK;
    // Closing the box (its title-bar button, Escape) never says yes: it answers Cancel when the box
    // has one, else No, else Abort, else OK.
    std::int32_t closeAnswer = IDOK;
    MessageBoxIcon icon = MessageBoxIcon::None;
    bool topMost = false;
    bool helpButton = false;
};

MessageBoxLayout MessageBoxLayoutFor(std::int32_t flags);

} // namespace kv::launcher
