// A failure that says the session's connection is gone reaches the user in Spanish; any other
// failure keeps its own words.

#include "launcher/core/LostConnection.h"

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

TEST(LostConnection, ALostLinkIsToldInSpanishAndOtherFailuresKeepTheirWords)
{
    struct Case { const char* reason; bool lost; };
    const Case cases[] = {
        {"Broken pipe", true},
        {"Transport endpoint is not connected", true},
        {"Connection reset by peer", true},
        {"Connection refused", true},
        {"Error reading from socket", true},
        {"Error writing to socket", true},
        {"Socket connection not open", true},
        {"TalvoCli.LogOn: Broken pipe", true},
        {"No such file or directory", false},
        {"Usuario o clave no válidos.", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLostConnection(c.reason), c.lost) << c.reason;
        EXPECT_EQ(ReasonForUser(c.reason), c.lost ? LostConnectionText : c.reason) << c.reason;
    }
}

} // namespace
} // namespace kv::launcher
