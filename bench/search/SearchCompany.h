#pragma once
// A company of ten modules of 2,000 menu nodes each (20,000 in all), as the window's tree factory
// builds them when the platform loads a menu, for the menu search bench. The node texts repeat the
// words of real menus, so a typed word meets many nodes; "fact ventas" meets 40, all in the
// "Facturación de ventas" items of Ventas and Cobranzas.

#include "launcher/testing/FakeMenuPlatformAdapter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv::bench {

struct SearchModule {
    std::int32_t number;
    std::string name;
};

// Ventas (10001, the one the window opens on) to Informes (10010), in the navigation bar's order.
const std::vector<SearchModule>& SearchModules();

inline constexpr std::size_t NodesPerModule = 2000;   // 20 folders x (1 + 9 x (1 + 10 items))
inline constexpr std::size_t FactVentasMatches = 40;

// The platform of that company: every node carries its record (a folder its path, an item its
// program), and each menu load is counted in `menuLoads`.
class SearchCompanyAdapter final : public launcher::testing::FakeMenuPlatformAdapter {
public:
    launcher::TModuleList& GetModules() override;
    void LoadModuleMenu(std::int32_t moduleNumber) override;

private:
    std::unique_ptr<launcher::TModuleList> list_;
};

} // namespace kv::bench
