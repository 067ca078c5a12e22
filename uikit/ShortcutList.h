#pragma once
// An icon list that normally fills a sheet of a shortcut bar: a column of items, each an image with
// a caption (large images: caption below, centred; small images: caption to the right). The mouse
// hot-tracks the items, a left click raises OnClick, and items can be dragged to a new place in
// the same list or in another one.

#include "uikit/DragManager.h"
#include "uikit/ImageList.h"
#include "uikit/ShortcutItems.h"
#include "uikit/ShortcutListGeometry.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace kv::uikit {

class TShortcutButton;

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

    TShortcutStyle Style() const noexcept { return style_; }
    // A new style scrolls back to the top.
    void setStyle(TShortcutStyle style);
    // The image lists are not owned; one that is destroyed is forgotten.
    TImageList* LargeImages() const noexcept { return largeImages_; }
    void setLargeImages(TImageList* images);
    TImageList* SmallImages() const noexcept { return smallImages_; }
    void setSmallImages(TImageList* images);
    bool AllowReorder() const noexcept { return allowReorder_; }
    void setAllowReorder(bool allow) noexcept { allowReorder_ = allow; }

    // The face: the parent's colour (the bar's, inside a sheet) until one is set.
    QColor Color() const;
    void setColor(const QColor& colour);
    bool ParentColor() const noexcept { return parentColor_; }
    void setParentColor(bool on);
    // Captions are white unless told otherwise.
    const QColor& FontColor() const noexcept { return fontColor_; }
    void setFontColor(const QColor& colour);

    // The item being clicked while OnClick runs; the hot item otherwise.
    TShortcutItem* ClickedItem() const noexcept { return clicked_ ? clicked_ : hot_; }
    TShortcutItem* hotItem() const noexcept { return hot_; }
    // 0 none, 1 raised (hovered), 2 pressed.
    int hotState() const noexcept { return hotState_; }
    bool mouseInside() const noexcept { return inside_; }

    // The spacing and image size of the current style, and whether the bar draws items as buttons.
    int spacing() const noexcept { return ItemSpacing(style_); }
    ImageSize imageSize() const;
    bool buttonItems() const;

    QRect GetImageRect(const TShortcutItem& item) const;
    QRect GetTextRect(const TShortcutItem& item) const;
    QRect GetItemRect(const TShortcutItem& item) const;
    QRect GetHighlightRect(const TShortcutItem& item) const;
    TShortcutItem* ItemAtPoint(QPoint point) const;

    // Lays the items out again (the list's place in its sheet, positions, scroll buttons) and repaints.
    void LayoutItems();

    int scrollOffset() const noexcept { return scroll_; }
    TShortcutButton* upButton() const noexcept { return up_; }
    TShortcutButton* downButton() const noexcept { return down_; }
    TShortcutItem* TopItem() const;
    void AlignTopItem();
    void ScrollUp();
    void ScrollDown();
    void UpdateScrollButtons();
    // Scrolls by `delta` pixels (positive: the items move down), animated for 40 ms by the clock seam;
    // afterwards every item and the offset have moved by exactly `delta`.
    void ScrollBy(int delta);

    // A typed accelerator: clicks the first enabled item whose caption marks `key` with '&' (ignoring
    // case) and answers true, when the list is enabled and shown. The list's window hands it Alt+key.
    bool DialogChar(QChar key);
    // What each tick of the 100 ms leave check runs: with no mouse grab anywhere and the cursor
    // outside, the mouse has left.
    void checkMouseLeft();
    const QTimer& leaveCheckTimer() const noexcept { return leaveCheck_; }

    // The process's one item drag and drop marker (shared by all lists).
    static bool itemDragging() noexcept;
    static TShortcutItem* draggedItem() noexcept;
    static TShortcutList* dropMarkerList() noexcept;
    static DropPosition dropMarker() noexcept;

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

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Measured {
        ItemRects rects;
        BarRect highlight;
    };
    Measured measure(const TShortcutItem& item) const;
    std::vector<BarRect> itemRects() const;
    TImageList* images() const;
    void setImages(QPointer<TImageList>& slot, TImageList* images);
    void watchParent();
    void watchWindow();

    void paintItem(QPainter& painter, const TShortcutItem& item, const BevelColors& bevel);
    void paintDropMarker(QPainter& painter);

    void mouseEnter();
    void mouseLeave();
    void cancelMode();
    void setHot(TShortcutItem* item);
    void UpdateHotItem(QPoint local);
    bool CanReorder();
    void beginItemDrag(QPoint local);
    void click(TShortcutItem* item);
    static void showDropMarker(TShortcutList* list, const DropPosition& position, TShortcutItem* target);
    static void endItemDrag();

    TShortcutItems items_{this};
    QPointer<TImageList> largeImages_;
    QPointer<TImageList> smallImages_;
    TShortcutStyle style_ = ssLargeImages;
    bool allowReorder_ = true;
    bool parentColor_ = true;
    QColor colour_;
    QColor fontColor_{Qt::white};

    bool inside_ = false;
    bool pressed_ = false;
    TShortcutItem* hot_ = nullptr;
    int hotState_ = 0;
    TShortcutItem* clicked_ = nullptr;
    QPoint pressPoint_;
    QTimer leaveCheck_;

    TShortcutButton* up_ = nullptr;
    TShortcutButton* down_ = nullptr;
    int scroll_ = 0;
    // While ScrollBy animates, the items are drawn this far from where they stand.
    int scrollShift_ = 0;
    bool laying_ = false;
    QPointer<QWidget> watchedParent_;
    QPointer<QWidget> watchedWindow_;
};

} // namespace kv::uikit
