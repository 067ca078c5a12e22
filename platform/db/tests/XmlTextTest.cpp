#include "platform/db/XmlText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(XmlText, EscapesTheThreeMarkupCharactersOnly)
{
    struct Case { std::string text, escaped; };
    for (const auto& c : std::vector<Case>{{"a<b>&c", "a&lt;b&gt;&amp;c"},
                                           {"\"quoted\" 'too'", "\"quoted\" 'too'"},
                                           {"&lt;", "&amp;lt;"},
                                           {"", ""},
                                           {"año ñ", "año ñ"}}) {
        EXPECT_EQ(kv::XMLEscape(c.text), c.escaped) << c.text;
        EXPECT_EQ(kv::XMLUnescape(c.escaped), c.text) << c.escaped;
    }
}

// Each entity is replaced over the whole text before the next one: "&amp;" goes last, so an escaped
// entity comes back as the entity's text, never as its character.
TEST(XmlText, UnescapesInTheOrderLtGtAmp)
{
    struct Case { std::string text, unescaped; };
    for (const auto& c : std::vector<Case>{{"&amp;lt;", "&lt;"},
                                           {"&amp;amp;", "&amp;"},
                                           {"&lt;&gt;&amp;", "<>&"},
                                           {"&quot;&apos;", "&quot;&apos;"},
                                           {"&lt", "&lt"}})
        EXPECT_EQ(kv::XMLUnescape(c.text), c.unescaped) << c.text;
}

} // namespace
