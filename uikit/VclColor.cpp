#include "uikit/VclColor.h"

#include <array>
#include <optional>

namespace kv::uikit {
namespace {

// The palette role that stands for each system colour index; the gaps have no role and show black.
using Role = std::optional<QPalette::ColorRole>;
const std::array<Role, 31> systemRoles = {
    QPalette::Button,          // 0 scroll bar
    QPalette::Dark,            // 1 desktop
    QPalette::Highlight,       // 2 active caption
    QPalette::Mid,             // 3 inactive caption
    QPalette::Window,          // 4 menu
    QPalette::Base,            // 5 window
    QPalette::Shadow,          // 6 window frame
    QPalette::WindowText,      // 7 menu text
    QPalette::Text,            // 8 window text
    QPalette::HighlightedText, // 9 caption text
    QPalette::Button,          // 10 active border
    QPalette::Button,          // 11 inactive border
    QPalette::Mid,             // 12 application workspace
    QPalette::Highlight,       // 13 highlight
    QPalette::HighlightedText, // 14 highlighted text
    QPalette::Button,          // 15 button face
    QPalette::Dark,            // 16 button shadow
    QPalette::PlaceholderText, // 17 grey text
    QPalette::ButtonText,      // 18 button text
    QPalette::WindowText,      // 19 inactive caption text
    QPalette::Light,           // 20 button highlight
    QPalette::Shadow,          // 21 3-D dark shadow
    QPalette::Midlight,        // 22 3-D light
    QPalette::ToolTipText,     // 23 info text
    QPalette::ToolTipBase,     // 24 info background
    std::nullopt,              // 25 unused
    QPalette::Link,            // 26 hot light
    QPalette::Highlight,       // 27 gradient active caption
    QPalette::Midlight,        // 28 gradient inactive caption
    QPalette::Highlight,       // 29 menu highlight
    QPalette::Window,          // 30 menu bar
};

} // namespace

QColor VclColor::toRgb(const QPalette& palette) const
{
    if (!isSystem())
        return QColor(int(stored_ & 0xFF), int((stored_ >> 8) & 0xFF), int((stored_ >> 16) & 0xFF));
    const std::uint32_t index = stored_ & 0xFF;
    if (index >= systemRoles.size() || !systemRoles[index]) return QColor(0, 0, 0);
    const QColor color = palette.color(QPalette::Active, *systemRoles[index]);
    return QColor(color.red(), color.green(), color.blue());
}

} // namespace kv::uikit
