// kvpingd started for real on loopback: it answers the ping, logs one line per ping without the
// ping text's values, answers the status it was set to, and refuses other requests.

#include "outside/ping/testing/KvpingdProcess.h"
#include "outside/ping/tests/CallBytes.h"

#include <gtest/gtest.h>

namespace kv::ping {
namespace {

using testing::KvpingdProcess;
using testing::PingBytes;
using testing::RawExchange;

// A bare HTTP/1.1 POST with only Host and a Content-Length equal to the body's byte size.
std::string Post(int port, std::string_view path, std::string_view body)
{
    return RawExchange(port, "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + std::string(body));
}

// The text up to the first CR LF, or the whole answer when there is none.
std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }
std::string Body(const std::string& answer) { return answer.substr(answer.find("\r\n\r\n") + 4); }

TEST(Kvpingd, AnswersAndLogsThePingWithoutItsValues)
{
    KvpingdProcess daemon(KV_PINGD);
    const std::string answer =
        Post(daemon.port(), "/brping/Bin", PingBytes("5.2.0.1", "TERMINAL=CAJA-SECRETA\r\nRAM=2048"));
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    // Ten bytes: magic, version 1, status 0 and a zero u32 length, the answer for a done ping with
    // no message.
    EXPECT_EQ(Body(answer), std::string("KVRB\1\0\0\0\0\0", 10));
    const auto lines = daemon.logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("version=5.2.0.1"), std::string::npos) << lines[0];
    // The keys come from the wide Data text after its UTF-16LE round trip, in the order they
    // appear in the text.
    EXPECT_NE(lines[0].find("keys=TERMINAL,RAM"), std::string::npos) << lines[0];
    // Each value is searched for in the line and must be absent.
    EXPECT_EQ(lines[0].find("CAJA-SECRETA"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("2048"), std::string::npos) << lines[0];
}

TEST(Kvpingd, AnswersTheStatusItWasSet)
{
    // answerStatus is the byte at index 5 of the answer body, after the four magic bytes and the
    // version byte.
    struct Case { std::vector<std::string> arguments; std::string statusLine; char answerStatus; };
    // With --fail the HTTP status stays 200 while the answer's status byte says failure.
    for (const auto& c : std::vector<Case>{{{"--status", "503"}, "HTTP/1.1 503 Service Unavailable", 1},
                                           {{"--fail", "Servicio en mantenimiento"}, "HTTP/1.1 200 OK", 1}}) {
        KvpingdProcess daemon(KV_PINGD, c.arguments);
        const std::string answer = Post(daemon.port(), "/brping/Bin", PingBytes("1", "A=1"));
        EXPECT_EQ(StatusLine(answer), c.statusLine);
        ASSERT_GE(Body(answer).size(), 6u);
        EXPECT_EQ(Body(answer)[5], c.answerStatus);
        // A 503 status and a failure text both still log the ping, because LogPing runs before
        // either is applied.
        EXPECT_EQ(daemon.logLines().size(), 1u) << "a ping that reached the service is logged";
    }
}

TEST(Kvpingd, RefusesWhatIsNotAPing)
{
    KvpingdProcess daemon(KV_PINGD);
    const std::string ping = PingBytes("1", "A=1");
    struct Case { const char* name; std::string request; const char* statusLine; };
    // Each case is sent on a fresh connection to the same daemon; the wrong operation is a
    // well-formed call, so it gets 200 with a refusal in the body rather than an HTTP error.
    for (const auto& c : std::vector<Case>{
             {"other path", "POST /otra HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 404 Not Found"},
             {"GET", "GET /brping/Bin HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
             {"no length", "POST /brping/Bin HTTP/1.1\r\n\r\n", "HTTP/1.1 411 Length Required"},
             {"too long", "POST /brping/Bin HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n",
              "HTTP/1.1 413 Payload Too Large"},
             {"bad length", "POST /brping/Bin HTTP/1.1\r\nContent-Length: -4\r\n\r\n", "HTTP/1.1 400 Bad Request"},
             {"not a call", "POST /brping/Bin HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", "HTTP/1.1 400 Bad Request"},
             {"other operation",
              "POST /brping/Bin HTTP/1.1\r\nContent-Length: " + std::to_string(PingBytes("1", "A=1", "pong").size()) +
                  "\r\n\r\n" + PingBytes("1", "A=1", "pong"),
              "HTTP/1.1 200 OK"}}) {
        EXPECT_EQ(StatusLine(RawExchange(daemon.port(), c.request)), c.statusLine) << c.name;
    }
    // No case is a valid ping, so the log stays empty, even for the wrong operation that got 200.
    EXPECT_TRUE(daemon.logLines().empty()) << "nothing but a ping is logged";
}

} // namespace
} // namespace kv::ping
