/*
 * Builds the module group entries and orders them. ModuleGroupEntries makes one entry per module
 * in list order, with the picture chosen for the platform. SortByUserOrder then moves the user's
 * chosen modules to the front.
 */
#include "launcher/ui/ModuleOrder.h"

#include "launcher/core/ModuleObject.h"
#include "launcher/ui/MenuImages.h"

#include <algorithm>
#include <limits>

namespace kv::launcher {

std::vector<ModuleGroupEntry> ModuleGroupEntries(const TModuleList& modules, bool talvoPlatform)
{
    std::vector<ModuleGroupEntry> entries;
    for (std::size_t i = 0; i < modules.Count(); ++i) {
        const TModuleObject& module = modules.Objects(i);
        entries.push_back({module.Number, module.Name, ModuleImageIndex(module.Number, talvoPlatform)});
    }
    return entries;
}

std::vector<ModuleGroupEntry> SortByUserOrder(std::vector<ModuleGroupEntry> modules,
                                              const std::vector<std::int32_t>& userOrder)
{
    auto placeOf = [&](const ModuleGroupEntry& entry) {
        const auto found = std::find(userOrder.begin(), userOrder.end(), entry.number);
        return found == userOrder.end() ? std::numeric_limits<std::ptrdiff_t>::max() : found - userOrder.begin();
    };
    // Each module is ranked by where its number first appears in userOrder, and unlisted modules
    // rank after every listed one. The stable sort keeps unlisted modules in their incoming order.
    // Example: [5, 3, 9] with userOrder [9, 5] ranks them 1, max, 0 and gives [9, 5, 3].
    std::stable_sort(modules.begin(), modules.end(),
                     [&](const ModuleGroupEntry& a, const ModuleGroupEntry& b) { return placeOf(a) < placeOf(b); });
    return modules;
}

} // namespace kv::launcher
