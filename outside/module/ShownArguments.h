#pragma once
// The arguments as a stand-in program shows them: never a password. Masked are the places a
// program is told hold one (the indicator configuration tool's encrypted password, for example)
// and a parameter 6 written in parentheses, which the platform's programs read as a password
// ("(" first, the first ")" last).

#include <cstddef>
#include <string>
#include <vector>

namespace kv::module {

inline constexpr const char* MaskedPassword = "••••••";

// `passwordPlaces` count from 1, as the arguments do.
std::vector<std::string> ShownArguments(const std::vector<std::string>& arguments,
                                        const std::vector<std::size_t>& passwordPlaces = {});

} // namespace kv::module
