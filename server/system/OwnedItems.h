#pragma once
// The storage every collection of the dictionary and of the session tables shares: items owned in
// insertion order, index positions from 0, an index past the end giving none.

#include <cstddef>
#include <memory>
#include <vector>

namespace kv::system {

// Items owned in insertion order; index positions start at 0 and an index past the end gives none.
template <class Item>
class OwnedItems {
public:
    std::size_t Count() const noexcept { return items_.size(); }
    Item* Get(std::size_t index) const noexcept { return index < items_.size() ? items_[index].get() : nullptr; }
    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }

    // Destroys every item, last first, each after it left the list.
    void Clear()
    {
        while (!items_.empty()) {
            std::unique_ptr<Item> gone = std::move(items_.back());
            items_.pop_back();
        }
    }

protected:
    Item& Append(std::unique_ptr<Item> item)
    {
        items_.push_back(std::move(item));
        return *items_.back();
    }
    // Destroys the item; false when it is not in the collection.
    bool Remove(const Item* item)
    {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->get() == item) {
                std::unique_ptr<Item> gone = std::move(*it);
                items_.erase(it);
                return true;   // `gone` is destroyed after the item left the list
            }
        return false;
    }
    std::vector<std::unique_ptr<Item>>& Storage() noexcept { return items_; }

private:
    std::vector<std::unique_ptr<Item>> items_;
};

} // namespace kv::system
