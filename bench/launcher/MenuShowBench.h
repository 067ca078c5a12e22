#pragma once
// A 2,000-entry module menu built and shown in the main window's "Procesos" dock: the real menu
// adapter over a scripted log-on server loads it into the window's TMenuTreeView
// (TMainWindowModules::ShowModule), timed until the tree is painted and the loop is idle; against
// a plain QTreeWidget of the same 2,000 items built and shown in a window of the dock's size.
// Runs in a process of its own (its installation is a temporary KOVEX_ROOT).

namespace kv::bench {

inline constexpr const char* MenuRole = "menu";

int RunMenuShowRounds(int argc, char** argv, int rounds);

} // namespace kv::bench
