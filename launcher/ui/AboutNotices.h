#pragma once
// The legal notices of the about box: the Argentine one the box holds, and the Chilean one it shows
// instead for a Chilean installation.

namespace kv::launcher {

extern const char* const ArgentineNotice;
extern const char* const ChileanNotice;

} // namespace kv::launcher
