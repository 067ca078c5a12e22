#include "uikit/ShortcutList.h"

namespace kv::uikit {

TShortcutList::TShortcutList(QWidget* parent) : QWidget(parent) {}

TShortcutList::~TShortcutList() = default;

void TShortcutList::setItems(const TShortcutItems& items)
{
    items_.Assign(items);
    LayoutItems();
}

void TShortcutList::LayoutItems() { update(); }

void TShortcutList::setRedraw(bool on) { setUpdatesEnabled(on); }

void TShortcutList::itemRemoved(TShortcutItem*) {}

bool TShortcutList::dragMoveOver(QPoint) { return false; }

void TShortcutList::dragLeft() {}

void TShortcutList::dragDropped(QPoint) {}

} // namespace kv::uikit
