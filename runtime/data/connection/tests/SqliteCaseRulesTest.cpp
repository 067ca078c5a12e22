/*
 * Checks likeIgnoringCase, which matches LIKE patterns folding case over Unicode: % matches any
 * run, _ exactly one character rather than one byte, and the escape character makes the next % or
 * _ literal, with zero meaning none.
 */
#include "runtime/data/connection/SqliteCaseRules.h"

#include <gtest/gtest.h>

namespace kv::connection_detail {
namespace {

TEST(LikeIgnoringCase, MatchesByUnicodeFold)
{
    struct Case {
        const char* pattern;
        const char* text;
        char32_t escape;
        bool matches;
    };
    for (auto c : std::vector<Case>{
             {"jos%", "JOSÉ", 0, true},
             {"%É", "josé", 0, true},
             {"ñ_", "ÑU", 0, true},
             {"_", "É", 0, true},             // one character, two bytes
             {"a%b%c", "AxxBxxC", 0, true},
             {"a%b%c", "AxxCxxB", 0, false},
             {"%", "", 0, true},
             {"_", "", 0, false},
             {"abc", "abcd", 0, false},
             {"100!%", "100%", U'!', true},
             {"100!%", "1000", U'!', false},
             {"a!_b", "a_b", U'!', true},
             {"a!_b", "axb", U'!', false},
             {"%ss%", "STRASSE", 0, true},
         }) {
        // Pattern and text are UTF-8, so É and Ñ take two bytes each yet count as one character.
        EXPECT_EQ(likeIgnoringCase(c.pattern, c.text, c.escape), c.matches) << c.text << " LIKE " << c.pattern;
    }
}

} // namespace
} // namespace kv::connection_detail
