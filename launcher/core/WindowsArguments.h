#pragma once
// A command line split into arguments the way programs built for the other platform split the
// command line they are started with: blanks and tabs separate arguments outside double quotes;
// 2n backslashes before a double quote give n backslashes and the quote opens or closes a quoted
// part, 2n+1 give n backslashes and a literal quote; backslashes elsewhere stand for themselves; a
// doubled quote inside a quoted part is a literal quote; "" alone is an empty argument.

#include <string>
#include <string_view>
#include <vector>

namespace kv::launcher {

std::vector<std::string> SplitWindowsArguments(std::string_view commandLine);

} // namespace kv::launcher
