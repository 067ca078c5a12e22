#pragma once
// One entry of the module list of the current company, and the list itself: one line per module
// (its number in decimal) with the module's object, which the list owns.

#include "launcher/core/MenuTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::launcher {

class TModuleObject {
public:
    TModuleObject(std::string name, std::string imageName, std::int32_t number)
        : ImageName(std::move(imageName)), Number(number), Name(std::move(name))
    {
    }

    std::string ImageName;                 // empty in this system
    std::int32_t Number;                   // NumeroModulo
    std::string Name;                      // DescripcionMenu without "&"
    std::unique_ptr<IMenuTree> MenuTree;   // made by the tree factory; null when none is set
    bool MenuLoaded = false;               // the menu tree was filled completely
};

class TModuleList {
public:
    void Add(std::string line, std::unique_ptr<TModuleObject> module)
    {
        entries_.emplace_back(std::move(line), std::move(module));
    }
    std::size_t Count() const noexcept { return entries_.size(); }
    const std::string& Strings(std::size_t index) const { return entries_.at(index).first; }
    TModuleObject& Objects(std::size_t index) const { return *entries_.at(index).second; }
    // The position of the first line equal to `line`; -1 when none is.
    int IndexOf(std::string_view line) const
    {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == line) return static_cast<int>(i);
        return -1;
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TModuleObject>>> entries_;
};

} // namespace kv::launcher
