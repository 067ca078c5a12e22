// The call decoder of kvpingd reads the launcher's ping and refuses anything that is not a whole,
// well-formed call, without reading past the bytes it was given.

#include "outside/ping/PingCall.h"
#include "outside/ping/PingService.h"
#include "outside/ping/tests/CallBytes.h"

#include <gtest/gtest.h>

namespace kv::ping {
namespace {

using testing::PingBytes;
using testing::putString;
using testing::putU32;

TEST(PingCall, DecodesThePingWithItsWideText)
{
    std::string why;
    // "español" holds a non-ASCII character, checking that it survives the trip to UTF-16LE and
    // back.
    const auto call = DecodeCall(PingBytes("5.2.0.1", "TERMINAL=CAJA-1\r\nSO_LANGUAGE=español"), why);
    ASSERT_TRUE(call) << why;
    EXPECT_EQ(call->library, "brpingLibrary");
    EXPECT_EQ(call->service, "ruvavaRizodov");
    EXPECT_EQ(call->operation, "ping");
    ASSERT_EQ(call->parameters.size(), 2u);
    EXPECT_EQ(call->parameter("Version")->value, "5.2.0.1");
    EXPECT_EQ(call->parameter("Data")->kind, ParameterKind::WideText);
    // Wide Data comes back as UTF-8, equal to the text PingBytes was given.
    EXPECT_EQ(call->parameter("Data")->value, "TERMINAL=CAJA-1\r\nSO_LANGUAGE=español");
}

TEST(PingCall, RefusesMalformedMessages)
{
    const std::string good = PingBytes("1", "A=1");
    std::string lyingLength = "KVRB";
    lyingLength.push_back(1);
    // This length is over kMaxString as well as past the end, so either check refuses it.
    putU32(lyingLength, 0xFFFFFFF0u);   // a library name longer than the message
    lyingLength += "brping";
    std::string overCap = "KVRB";
    overCap.push_back(1);
    // One byte over the cap with every byte present, so only the cap can refuse it.
    putString(overCap, std::string(kMaxString + 1, 'x'));
    std::string oddWide = "KVRB";
    oddWide.push_back(1);
    putString(oddWide, "l");
    putString(oddWide, "s");
    putString(oddWide, "o");
    // A parameter count of 1, big-endian.
    oddWide += std::string("\0\1", 2);
    putString(oddWide, "Data");
    oddWide.push_back(2);
    // Kind 2 with a three-byte value, an odd size that no UTF-16 text can have.
    putString(oddWide, "abc");
    std::string manyParameters = "KVRB";
    manyParameters.push_back(1);
    putString(manyParameters, "l");
    putString(manyParameters, "s");
    putString(manyParameters, "o");
    // A count of 0xFFFF = 65535, over kMaxParameters, refused before any parameter bytes are
    // looked for.
    manyParameters += std::string("\xFF\xFF", 2);
    std::string wrongVersion = good;
    // Byte 4 is the format version, right after the four magic bytes.
    wrongVersion[4] = 2;

    struct Case { const char* name; std::string bytes; };
    for (const auto& c : std::vector<Case>{{"empty", ""},
                                           {"wrong magic", "XXXX" + good.substr(4)},
                                           {"wrong format version", wrongVersion},
                                           {"cut in the middle", good.substr(0, good.size() - 3)},
                                           {"length beyond the message", lyingLength},
                                           {"string over the cap", overCap},
                                           {"odd wide text", oddWide},
                                           {"too many parameters", manyParameters},
                                           {"bytes after the call", good + "x"}}) {
        std::string why;
        EXPECT_FALSE(DecodeCall(c.bytes, why)) << c.name;
        // Every refusal must also say why.
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(PingCall, AnswerCarriesStatusAndMessage)
{
    // After KVRB and version 1 come status 0 and a zero length.
    EXPECT_EQ(EncodeAnswer(true, ""), std::string("KVRB\1\0\0\0\0\0", 10));
    // Status 1, a length of 2, then the message bytes.
    EXPECT_EQ(EncodeAnswer(false, "no"), std::string("KVRB\1\1\0\0\0\2no", 12));
}

TEST(PingCall, LogSummaryHoldsKeyNamesOnly)
{
    EXPECT_EQ(KeyNames("TERMINAL=CAJA-1\r\nRAM=2048\r\nCPU_IDENT=x=y"), "TERMINAL,RAM,CPU_IDENT");
    EXPECT_EQ(KeyNames(""), "");
    // A line without '=' contributes nothing; "A=" with an empty value still gives its key.
    EXPECT_EQ(KeyNames("sin igual\r\nA="), "A");
}

} // namespace
} // namespace kv::ping
