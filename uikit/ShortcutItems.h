#pragma once
// The items of a shortcut list: plain objects owned by their collection, in order. A change of a
// caption or image index lays the owning list out again; deleting an item makes the list forget
// every reference it held to it (hot, clicked, dragged, drop target).

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kv::uikit {

class TShortcutItems;
class TShortcutList;

class TShortcutItem {
public:
    explicit TShortcutItem(TShortcutItems* collection) : collection_(collection) {}
    TShortcutItem(const TShortcutItem&) = delete;
    TShortcutItem& operator=(const TShortcutItem&) = delete;

    TShortcutItems* collection() const noexcept { return collection_; }

    const QString& Caption() const noexcept { return caption_; }
    void setCaption(const QString& caption);
    std::int32_t ImageIndex() const noexcept { return imageIndex_; }
    void setImageIndex(std::int32_t index);

    // Plain fields: the list never looks at Tag; Data is the caller's value (a module's code).
    std::int32_t Tag = 0;
    std::int32_t Data = 0;
    bool Enabled = true;
    // The image's place in list client coordinates, set by the list's layout and moved by scrolling.
    std::int32_t Left = 0;
    std::int32_t Top = 0;

    // Copies Caption, Tag, ImageIndex, Data and Enabled.
    void Assign(const TShortcutItem& source);

private:
    void changed();

    TShortcutItems* collection_;
    QString caption_;
    std::int32_t imageIndex_ = 0;
};

class TShortcutItems {
public:
    explicit TShortcutItems(TShortcutList* list = nullptr) : list_(list) {}
    TShortcutItems(const TShortcutItems&) = delete;
    TShortcutItems& operator=(const TShortcutItems&) = delete;
    ~TShortcutItems();

    TShortcutList* list() const noexcept { return list_; }

    TShortcutItem* Add();
    // A place outside 0 .. count appends.
    TShortcutItem* Insert(int index);
    // An index outside the collection does nothing.
    void Delete(int index);
    void Remove(TShortcutItem* item);
    void Clear();

    int GetCount() const noexcept { return static_cast<int>(items_.size()); }
    TShortcutItem* GetItem(int index) const noexcept;
    int IndexOf(const TShortcutItem* item) const noexcept;

    // Nested; the first turns the list's painting off, the last one back on and lays the list out.
    void BeginUpdate();
    void EndUpdate();
    bool updating() const noexcept { return updateCount_ > 0; }

    void Assign(const TShortcutItems& source);

    // Called by an item whose caption or image index changed.
    void itemChanged();

private:
    std::vector<std::unique_ptr<TShortcutItem>> items_;
    TShortcutList* list_;
    int updateCount_ = 0;
};

} // namespace kv::uikit
