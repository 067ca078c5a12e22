/*
 * An ordered collection that owns its items and keeps its list's layout in step with them. An item
 * reports a change of caption or image index to its collection, which lays the list out at once
 * unless an update is open. BeginUpdate and EndUpdate nest through a counter: the first turns the
 * list's redraw off, the last turns it back on and lays the list out once. Delete tells the list
 * before the item's memory is freed.
 */
#include "uikit/ShortcutItems.h"

#include "uikit/ShortcutList.h"

#include <algorithm>

namespace kv::uikit {

void TShortcutItem::setCaption(const QString& caption)
{
    // Setting the same caption lays nothing out.
    if (caption == caption_) return;
    caption_ = caption;
    changed();
}

void TShortcutItem::setImageIndex(std::int32_t index)
{
    if (index == imageIndex_) return;
    imageIndex_ = index;
    changed();
}

// Goes through the setters, so only a changed caption or image index lays out; Left and Top are
// not copied.
void TShortcutItem::Assign(const TShortcutItem& source)
{
    setCaption(source.caption_);
    Tag = source.Tag;
    setImageIndex(source.imageIndex_);
    Data = source.Data;
    Enabled = source.Enabled;
}

void TShortcutItem::changed()
{
    // An item without a collection only stores its values.
    if (collection_) collection_->itemChanged();
}

TShortcutItems::~TShortcutItems()
{
    // The list is going away with us: it must not be told about each item.
    list_ = nullptr;
    // Clearing the vector directly skips Delete, so neither itemRemoved nor a layout runs.
    items_.clear();
}

TShortcutItem* TShortcutItems::Add()
{
    return Insert(GetCount());
}

TShortcutItem* TShortcutItems::Insert(int index)
{
    // On three items, Insert(-1) or Insert(7) both place the new item at index 3.
    if (index < 0 || index > GetCount()) index = GetCount();
    auto item = std::make_unique<TShortcutItem>(this);
    TShortcutItem* added = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    itemChanged();
    return added;
}

void TShortcutItems::Delete(int index)
{
    if (index < 0 || index >= GetCount()) return;
    // Moved out first, so the item outlives its slot until the list has been told.
    std::unique_ptr<TShortcutItem> item = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    // The list drops its references before the item's memory goes.
    if (list_) list_->itemRemoved(item.get());
    itemChanged();
}

void TShortcutItems::Remove(TShortcutItem* item)
{
    Delete(IndexOf(item));
}

void TShortcutItems::Clear()
{
    // Wrapped so the layout of every Delete waits for one layout at the end.
    BeginUpdate();
    while (GetCount() > 0) Delete(0);
    EndUpdate();
}

TShortcutItem* TShortcutItems::GetItem(int index) const noexcept
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

int TShortcutItems::IndexOf(const TShortcutItem* item) const noexcept
{
    const auto found = std::find_if(items_.begin(), items_.end(), [item](const auto& own) { return own.get() == item; });
    // -1 when absent, which Remove passes to Delete, where it does nothing.
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void TShortcutItems::BeginUpdate()
{
    // The post-increment makes only the step from 0 to 1 turn redraw off.
    if (updateCount_++ == 0 && list_) list_->setRedraw(false);
}

void TShortcutItems::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is ignored, so the counter never goes negative.
    if (updateCount_ == 0) return;
    if (--updateCount_ > 0 || !list_) return;
    list_->setRedraw(true);
    list_->LayoutItems();
}

void TShortcutItems::Assign(const TShortcutItems& source)
{
    // Assigning to itself would clear the source before copying from it.
    if (&source == this) return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < source.GetCount(); ++i) Add()->Assign(*source.GetItem(i));
    EndUpdate();
}

void TShortcutItems::itemChanged()
{
    // Inside an update the change waits for EndUpdate's layout.
    if (list_ && updateCount_ == 0) list_->LayoutItems();
}

} // namespace kv::uikit
