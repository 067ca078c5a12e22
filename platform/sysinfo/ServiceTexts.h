#pragma once
// The service check's texts, as the users of the system know them.

#include <string>

namespace kv::sysinfo {

extern const char* const kServiceNotQueryable;
extern const char* const kServiceNotRunningFormat;   // one %s: the state word
std::string ServiceStateWord(int state);             // "" for running; "desconocido" for codes not listed

} // namespace kv::sysinfo
