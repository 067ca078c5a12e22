#pragma once
// A network user added to the demo seed: an account the system proves (the caller's own, through
// the server host's Unix socket) rather than a password. It belongs to the domain CENTRAL and has
// the accountant's role at Distribuidora Pacífico, as ana has, so both walk the same menus.

#include "demo/dictionary/SeedSource.h"

#include <string_view>
#include <vector>

namespace kv::demo {

// Adds the user `account` (no password) and its permission to the demo seed's tables. kv::Exception
// for an empty account or one the seed already names (names ignoring case).
void AddNetworkUser(std::vector<SeedTable>& tables, std::string_view account);

} // namespace kv::demo
