#pragma once
// An icon list that normally fills a sheet of a shortcut bar: a column of items, each an image with
// a caption (large images: caption below, centred; small images: caption to the right). The mouse
// hot-tracks the items, a left click raises OnClick, and items can be dragged to a new place in
// the same list or in another one.

#include "uikit/DragManager.h"
#include "uikit/ShortcutItems.h"

#include <QWidget>

#include <functional>

namespace kv::uikit {

class TShortcutButton;

enum TShortcutStyle { ssLargeImages, ssSmallImages };

class TShortcutList : public QWidget, public DragTarget {
    Q_OBJECT
public:
    explicit TShortcutList(QWidget* parent = nullptr);
    ~TShortcutList() override;

    TShortcutItems& Items() noexcept { return items_; }
    const TShortcutItems& Items() const noexcept { return items_; }
    // Assigns the given collection's items and lays out.
    void setItems(const TShortcutItems& items);

    // Asked before an item drag starts; answering false keeps the item where it is.
    std::function<void(TShortcutList& sender, TShortcutItem* item, bool& allowReorder)> OnReordering;
    // Asked while an item is dragged over this list; answering false refuses the drop here.
    std::function<void(TShortcutList& sender, TShortcutItem* item, bool& accept)> OnAcceptItem;

    // Lays the items out again (positions, scroll buttons) and repaints.
    void LayoutItems();

    // Called by the collection: painting off while it is updated, and an item about to be freed.
    void setRedraw(bool on);
    void itemRemoved(TShortcutItem* item);

    // DragTarget
    bool dragMoveOver(QPoint local) override;
    void dragLeft() override;
    void dragDropped(QPoint local) override;

signals:
    void OnClick();
    // After an item was moved by a drag; `item` is the new item in the list dropped on.
    void OnReorder(TShortcutItem* item);

private:
    TShortcutItems items_{this};
};

} // namespace kv::uikit
