#pragma once
// The launcher's parameters taken from the process's argument memory, with a parameter-6 password
// ("(...)") taken out of that memory: other programs of the machine read a process's arguments
// (/proc/<pid>/cmdline, ps), so once copied the password is overwritten there.

#include <string>
#include <vector>

namespace kv::launcher {

inline constexpr int PasswordParameter = 6;

// True for a text that carries a password the way the log-on session reads it: "(" first, and the
// first ")" last.
bool IsPasswordParameter(const std::string& text);

// The parameters (argv[1] first) as they were. When parameter 6 carries a password, its bytes in
// argv become "()" and the later parameters move up behind it (argv's pointers follow them); the
// freed bytes at the end become NUL. Call before anything else reads or copies argv.
std::vector<std::string> TakeParameters(int argc, char** argv);

} // namespace kv::launcher
