#pragma once
// What kvlogond writes into its log lines: text from callers as one line, descriptors masked.

#include "runtime/text/Text.h"

#include <string>
#include <string_view>

namespace kv::logond {

// CR, LF and NUL become blanks, so a value never adds a line to the log.
inline std::string OneLine(std::string_view text) { return text::singleLine(text); }

// The installation and server in clear; the user and company descriptors show their first two
// characters only.
std::string MaskedDescriptor(const std::string& descriptor);

} // namespace kv::logond
