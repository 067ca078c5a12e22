// The usage ping's rules: when a ping is due, the text it sends, where the user's settings live and
// which addresses are accepted.

#include "launcher/core/PingCallBytes.h"
#include "launcher/core/UsagePing.h"
#include "launcher/core/tests/ping/PingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace kv::launcher {
namespace {

using testing::FixedClock;
using testing::PingRoot;

// More than one whole day between the last ping and today, and the user's consent.
TEST(UsagePing, IsDueAfterTwoDaysWithConsent)
{
    const int today = 46000;
    struct Case { bool enabled; int lastDay; bool due; };
    for (const auto& c : std::vector<Case>{{true, today, false},
                                           {true, today - 1, false},
                                           {true, today - 2, true},
                                           {true, 0, true},
                                           {false, today - 2, false},
                                           {false, 0, false},
                                           {true, today + 1, false},
                                           {true, today + 5, true}}) {
        EXPECT_EQ(PingDue({c.enabled, c.lastDay}, today), c.due) << c.enabled << " " << c.lastDay;
    }
}

// Day numbers count from 30 December 1899 in local time.
TEST(UsagePing, TodayIsTheLocalDayNumber)
{
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    struct Case { const char* tz; long long utcMs; int day; };
    for (const auto& c : std::vector<Case>{{"UTC", 1709220645250LL, 45351},      // 2024-02-29 15:30 UTC
                                           {"UTC+3", 1709172000000LL, 45350},    // 2024-02-29 02:00 UTC is the 28th at -3
                                           {"UTC", 0, 25569}}) {                 // 1970-01-01
        ::setenv("TZ", c.tz, 1);
        ::tzset();
        FixedClock clock(std::chrono::system_clock::time_point(std::chrono::milliseconds(c.utcMs)));
        ScopedSeam<Clock> seam(clock);
        EXPECT_EQ(TodayDayNumber(), c.day) << c.tz << " " << c.utcMs;
    }
    if (oldTz) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(UsagePing, TextHasEightLinesJoinedByCrLf)
{
    const PingFacts facts{"CAJA-1{RDP-Tcp#3}", "8192", "Debian GNU/Linux 12", "12.5", "", "español",
                          "Intel(R) Core(TM) i5\nsegunda", "GenuineIntel Family 6"};
    EXPECT_EQ(BuildPingText(facts),
              "TERMINAL=CAJA-1{RDP-Tcp#3}\r\nRAM=8192\r\nSO_NAME=Debian GNU/Linux 12\r\nSO_VERSION=12.5\r\n"
              "SO_SERVICEPACK=\r\nSO_LANGUAGE=español\r\nCPU_DESC=Intel(R) Core(TM) i5 segunda\r\n"
              "CPU_IDENT=GenuineIntel Family 6");
}

TEST(UsagePing, SettingsFileStaysInTheClientFolder)
{
    PingRoot root;
    root.WriteClientFile("ANA", "[Ping]\r\n");
    EXPECT_EQ(ClientSettingsFile(root.client(), "ana"), root.client() / "Cliente_ANA.ini") << "found ignoring case";
    EXPECT_EQ(ClientSettingsFile(root.client(), "luis"), root.client() / "Cliente_luis.ini");
    for (const char* name : {"", "../ana", "a/b", "a\\b", ".."})
        EXPECT_FALSE(ClientSettingsFile(root.client(), name)) << name;
}

// Values that cannot be read give the defaults, and reading writes nothing.
TEST(UsagePing, BadSettingsReadAsDefaults)
{
    PingRoot root;
    struct Case { const char* content; bool enabled; int lastDay; };
    for (const auto& c : std::vector<Case>{{"", true, 0},
                                           {"[Ping]\r\nHabilitado=0\r\nFechaUltimoPing=45351\r\n", false, 45351},
                                           {"[Ping]\r\nHabilitado=no\r\nFechaUltimoPing=ayer\r\n", true, 0},
                                           {"[Estilos]\r\nEstilo=2\r\n", true, 0},
                                           {"\x01\x02 basura sin secciones", true, 0}}) {
        root.WriteClientFile("ana", c.content);
        const PingSettings settings = ReadPingSettings(root.client() / "Cliente_ana.ini");
        EXPECT_EQ(settings.enabled, c.enabled) << c.content;
        EXPECT_EQ(settings.lastDay, c.lastDay) << c.content;
        EXPECT_EQ(root.ReadClientFile("ana"), c.content);
    }
}

// Only a plain http or https address is used; none is built in.
TEST(UsagePing, AddressIsAConfiguredHttpUrl)
{
    PingRoot root;
    EXPECT_FALSE(UsagePingAddress()) << "no address unless one is configured";
    struct Case { const char* setting; bool accepted; };
    for (const auto& c : std::vector<Case>{{"https://ping.example.com", true},
                                           {"http://127.0.0.1:8077/", true},
                                           {"ftp://ping.example.com", false},
                                           {"https://usuario:clave@ping.example.com", false},
                                           {"https://ping.example.com/?x=1", false},
                                           {"ping.example.com", false},
                                           {"https://", false}}) {
        root.SetAddress(c.setting);
        EXPECT_EQ(UsagePingAddress().has_value(), c.accepted) << c.setting;
    }
    EXPECT_EQ(PingEndpoint("http://127.0.0.1:8077/"), "http://127.0.0.1:8077/brping/Bin");
    EXPECT_EQ(PingEndpoint("https://ping.example.com/kovex"), "https://ping.example.com/kovex/brping/Bin");
}

TEST(UsagePing, AnswerDecodingRefusesPartialAnswers)
{
    EXPECT_TRUE(DecodePingAnswer(std::string("KVRB\1\0\0\0\0\0", 10))->done);
    const auto failed = DecodePingAnswer(std::string("KVRB\1\1\0\0\0\2no", 12));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->done);
    EXPECT_EQ(failed->message, "no");
    for (const std::string& bad : {std::string(), std::string("KVRB\1\1\0\0\0\5no", 12),
                                   std::string("KVRB\1\7\0\0\0\0", 10), std::string("<html>", 6)})
        EXPECT_FALSE(DecodePingAnswer(bad));
}

} // namespace
} // namespace kv::launcher
