#pragma once
// Server versions ("8.91.000", "10.0.000") compared part by part as numbers, so that 10.0 comes
// after 8.91 (as text it would come before). A missing part counts as 0 ("8.91" equals "8.91.000");
// a part is read up to its first character that is no digit, and a part without digits counts as 0.

#include <string_view>

namespace kv::dictionary {

// Negative when `a` is older than `b`, 0 when equal, positive when newer.
int CompareVersions(std::string_view a, std::string_view b);

} // namespace kv::dictionary
