#pragma once
// The order of the module groups: the modules the user placed (the window's saved module order)
// come first, in that order; the others follow in the order the platform listed them.

#include "launcher/ui/TModuleGroups.h"

#include <cstdint>
#include <vector>

namespace kv::launcher {

class TModuleList;

// One group entry per module of the list: its name as caption and its picture.
std::vector<ModuleGroupEntry> ModuleGroupEntries(const TModuleList& modules, bool talvoPlatform);

std::vector<ModuleGroupEntry> SortByUserOrder(std::vector<ModuleGroupEntry> modules,
                                              const std::vector<std::int32_t>& userOrder);

} // namespace kv::launcher
