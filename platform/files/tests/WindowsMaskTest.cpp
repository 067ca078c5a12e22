// File-name masks match as Windows matches them.

#include "platform/files/WindowsMask.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::files {
namespace {

TEST(WindowsMask, MatchesAsWindowsDoes)
{
    struct Case { const char* mask; const char* name; bool matches; };
    for (const Case& c : std::vector<Case>{
             {"*.log", "a.log", true},
             {"*.log", "A.LOG", true},            // case ignored
             {"*.LOG", "día.log", true},
             {"DÍA.*", "día.txt", true},          // beyond ASCII too
             {"*.log", "a.log.bak", false},
             {"*.log", "log", false},
             {"?.log", "a.log", true},
             {"?.log", "ab.log", false},
             {"?.log", ".log", false},            // "?" is exactly one character
             {"??.txt", "ñu.txt", true},          // one character, not one byte
             {"*.*", "noext", true},
             {"*.*", ".", true},
             {"*.*", "..", true},
             {"*", ".hidden", true},
             {"informe.*", "informe", true},     // a final ".*" may match no extension
             {"informe.*", "informe.pdf", true},
             {"*.", "noext", true},              // a final "." matches names without one
             {"*.", "a.b", false},
             {"a*b*c", "aXXbYYc", true},
             {"a*b*c", "aXXbYY", false},
             {"exacto.txt", "EXACTO.TXT", true},
             {"exacto.txt", "exacto.txt2", false},
             {"*.log", "a\xFF.log", true},       // bytes that are not UTF-8
             {"a\xFF", "a\xFF", true},
             {"a\xFF", "a\xFE", false},
         })
        EXPECT_EQ(maskMatches(c.mask, c.name), c.matches) << c.mask << " / " << c.name;
}

} // namespace
} // namespace kv::files
