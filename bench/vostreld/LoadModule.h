#pragma once
// The 20-entry menu the load driver reads: a module added to its copy of the demo dictionary (a
// root, a folder and 19 programs), every entry opened by the accountant's role that the demo user
// and the network user hold at Distribuidora Pacífico.

#include <cstdint>

namespace kv {
class Connection;
}

namespace vostreldbench {

inline constexpr std::int32_t kLoadModule = 10999;
inline constexpr std::size_t kLoadMenuEntries = 20;   // the folder and its programs; the root is not an entry

void AddLoadModule(kv::Connection& dictionary);

} // namespace vostreldbench
