#include "outside/module/ShownArguments.h"

#include <gtest/gtest.h>

namespace kv::module {
namespace {

// A password never shows: at the places a program names, and as parameter 6 written in
// parentheses, the way the platform's programs read their password; anything else shows as it came.
TEST(ShownArguments, MaskThePasswordPlacesAndAParameterSixInParentheses)
{
    const std::string mask = MaskedPassword;
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::size_t> places;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {{" ", " ", "ana", "Acme", "Q2lmcmFkYQ=="}, {5}, {" ", " ", "ana", "Acme", mask}},
        {{" ", " ", "ana", " "}, {5}, {" ", " ", "ana", " "}},   // no fifth argument: nothing to mask
        {{"DEMO01/001", "S", "ana", "Acme", "", "(clave)"}, {}, {"DEMO01/001", "S", "ana", "Acme", "", "(" + mask + ")"}},
        {{"a", "b", "c", "d", "e", "()"}, {}, {"a", "b", "c", "d", "e", "(" + mask + ")"}},
        {{"a", "b", "c", "d", "e", "x(clave)"}, {}, {"a", "b", "c", "d", "e", "x(clave)"}},
        {{"a", "b", "c", "d", "e", "(cla)ve)"}, {}, {"a", "b", "c", "d", "e", "(cla)ve)"}},
        {{"a", "b", "c", "d", "e", "2"}, {}, {"a", "b", "c", "d", "e", "2"}},
        {{"(clave)", "b"}, {}, {"(clave)", "b"}},   // only the sixth place holds the platform's password
        {{}, {5}, {}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& argument : c.arguments) line += "[" + argument + "]";
        EXPECT_EQ(ShownArguments(c.arguments, c.places), c.shown) << line;
    }
}

} // namespace
} // namespace kv::module
