/*
 * Turns the box flags into a MessageBoxLayout. The low four bits pick a fixed button set, the next
 * four pick the icon, and bits 8 and 9 give the index of the default button; the top-most and help
 * bits are read directly. The close answer is then chosen from the buttons the kind produced.
 */
#include "launcher/ui/MessageBoxLayout.h"

#include <algorithm>

namespace kv::launcher {

namespace {

const MessageBoxButton Ok{IDOK, "Aceptar"};
const MessageBoxButton Cancel{IDCANCEL, "Cancelar"};
const MessageBoxButton Abort{IDABORT, "Anular"};
const MessageBoxButton Retry{IDRETRY, "Reintentar"};
const MessageBoxButton Ignore{IDIGNORE, "Omitir"};
const MessageBoxButton Yes{IDYES, "Sí"};
const MessageBoxButton No{IDNO, "No"};

std::vector<MessageBoxButton> buttonsOfKind(std::int32_t kind)
{
    switch (kind) {
    case 1: return {Ok, Cancel};
    case 2: return {Abort, Retry, Ignore};
    case 3: return {Yes, No, Cancel};
    case 4: return {Yes, No};
    case 5: return {Retry, Cancel};
    default: return {Ok};
    }
}

MessageBoxIcon iconOf(std::int32_t bits)
{
    switch (bits) {
    case 0x10: return MessageBoxIcon::Stop;
    case 0x20: return MessageBoxIcon::Question;
    case 0x30: return MessageBoxIcon::Exclamation;
    case 0x40: return MessageBoxIcon::Information;
    default: return MessageBoxIcon::None;
    }
}

// A box closed without a choice must not answer yes, retry or ignore, whatever its default: a
// question left unanswered is a no.
std::int32_t closeAnswerOf(const std::vector<MessageBoxButton>& buttons)
{
    for (const std::int32_t answer : {IDCANCEL, IDNO, IDABORT})
        if (std::ranges::any_of(buttons, [answer](const auto& b) { return b.answer == answer; }))
            return answer;
    return IDOK;
}

} // namespace

MessageBoxLayout MessageBoxLayoutFor(std::int32_t flags)
{
    MessageBoxLayout layout;
    layout.buttons = buttonsOfKind(flags & 0xF);
    const auto index = static_cast<std::size_t>((flags & 0x300) >> 8);
    // An index past the last button falls back to the first, and buttonsOfKind never returns an
    // empty list, so front() always exists. Example: flags 0x124 gives Yes/No, index 1, so the
    // default is No, the icon is Question and the close answer is No.
    layout.defaultAnswer = (index < layout.buttons.size() ? layout.buttons[index] : layout.buttons.front()).answer;
    layout.closeAnswer = closeAnswerOf(layout.buttons);
    layout.icon = iconOf(flags & 0xF0);
    layout.topMost = (flags & MB_TOPMOST) != 0;
    layout.helpButton = (flags & MB_HELP) != 0;
    return layout;
}

} // namespace kv::launcher
