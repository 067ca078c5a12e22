// The texts of the extended controls (colour names, reset to their own texts): resource string, its own English text and the text the Spanish
// translation sets, in the order they are set. Data only; generated once from the wording tables.
#include "uikit/translate/components/ComponentTextTables.h"

namespace kv {

namespace {
constexpr ComponentText kExtControlsTexts[] = {
    {"extControls.black", "Black", {}, TextKind::Reset},
    {"extControls.windowText", "Window Text", {}, TextKind::Reset},
};
} // namespace

std::span<const ComponentText> extControlsTexts() { return kExtControlsTexts; }

} // namespace kv
