/*
 * Checks how the stub tests the service state before a call. A stopped service is queried four
 * times, with a pause after each, and gives the "detenido" text, which is not cached. Any other
 * state that is not running ends the checks at once with its own word, and a state that cannot be
 * queried gives the install text. Further tests check that the pause length comes from
 * Services.Ini and that error messages are joined into one line. SysInfoFixture supplies the
 * scripted state source and the recording sleeper that these checks read.
 */
#include "platform/sysinfo/tests/SysInfoTestSupport.h"

#include "runtime/ini/IniFile.h"

namespace kv::sysinfo {
namespace {

using namespace std::chrono_literals;
using testing::SysInfoFixture;

// Failures reach the caller in the out-parameter, as "SysInfoException=" followed by the message.
const std::string kStoppedText =
    "SysInfoException=El Servicio de Información del Sistema se encuentra en estado detenido. "
    "Es necesario activar el servicio para que esta aplicación funcione adecuadamente.";

class StubServiceCheck : public SysInfoFixture {};

// A service stopped on every check: four checks, a pause after each, then the "detenido" text.
// No connection is tried and nothing is cached.
TEST_F(StubServiceCheck, StoppedServiceGivesTheStoppedTextAfterFourPauses)
{
    // A one-element script repeats, so every query answers stopped.
    state_.script({ServiceStopped});
    std::string answer;
    TKvSysInfoStub::CachedGetClient("DEMO01/001", 0, answer);
    EXPECT_EQ(answer, kStoppedText);
    EXPECT_EQ(state_.queries, 4);
    EXPECT_EQ(state_.lastService, "DaDuvErirOvuvara");
    // 2000 ms is the pause used when there is no Services.Ini, as the PauseComesFromServicesIni
    // cases show.
    EXPECT_EQ(sleeper_.pauses, std::vector<std::chrono::milliseconds>(4, 2000ms));

    TKvSysInfoStub::CachedGetClient("DEMO01/001", 0, answer);
    // The second call makes all four queries again, so the count goes from 4 to 8.
    EXPECT_EQ(state_.queries, 8) << "a failure must not be cached";
}

TEST_F(StubServiceCheck, OtherStatesStopTheChecksAtOnce)
{
    struct Case { int state; const char* word; };
    for (auto c : std::vector<Case>{{ServiceStartPending, "pendiente de inicio"},
                                    {ServiceStopPending, "pendiente de detenerse"},
                                    {ServiceContinuePending, "pendiente de continuar"},
                                    {ServicePausePending, "pendiente de pausado"},
                                    {ServicePaused, "pausado"},
                                    {ServiceUnknown, "desconocido"}}) {
        state_.script({c.state});
        // The sleeper keeps its records across loop turns, so each case starts from an empty list.
        sleeper_.pauses.clear();
        std::string answer;
        TKvSysInfoStub::GetServers(2, answer);
        EXPECT_EQ(answer, std::string("SysInfoException=El Servicio de Información del Sistema se encuentra en estado ") +
                              c.word + ". Es necesario activar el servicio para que esta aplicación funcione adecuadamente.");
        EXPECT_TRUE(sleeper_.pauses.empty()) << c.word;
    }
}

TEST_F(StubServiceCheck, ServiceThatCannotBeQueriedGivesTheInstallText)
{
    state_.script({std::nullopt});
    std::string answer;
    TKvSysInfoStub::CachedGetPlatformClient(answer);
    EXPECT_EQ(answer, "SysInfoException=No fue posible evaluar el estado del Servicio de Información del Sistema. "
                      "Es necesario instalar y activar el servicio para que esta aplicación funcione adecuadamente.");
    EXPECT_TRUE(sleeper_.pauses.empty());
}

// The pause comes from Services.Ini; an existing file without the key gains "ReattemptsSleep=2".
TEST_F(StubServiceCheck, PauseComesFromServicesIni)
{
    struct Case { const char* ini; int expected; const char* written; };
    // No file gives 2000 and writes nothing. A file without the key gains 2. A value of 5 reads as
    // 5000 ms. A non-number falls back to 2 and is rewritten. A negative value reads as 0 but
    // stays as written.
    for (auto c : std::vector<Case>{{nullptr, 2000, nullptr},
                                    {"[Otros]\r\nA=1\r\n", 2000, "2"},
                                    {"[SysInfoService]\r\nReattemptsSleep=5\r\n", 5000, "5"},
                                    {"[SysInfoService]\r\nReattemptsSleep=abc\r\n", 2000, "2"},
                                    {"[SysInfoService]\r\nReattemptsSleep=-3\r\n", 0, "-3"}}) {
        // Each case starts without the file, so the previous case's write cannot carry over.
        std::filesystem::remove(ServicesIniPath());
        if (c.ini) writeServicesIni(c.ini);
        EXPECT_EQ(TKvSysInfoStub::ReattemptsSleep(), c.expected) << (c.ini ? c.ini : "no file");
        IniFile ini(ServicesIniPath());
        // Reading the pause creates no file where none existed.
        EXPECT_EQ(ini.exists(), c.ini != nullptr);
        if (c.written) {
            EXPECT_EQ(ini.readString("SysInfoService", "ReattemptsSleep", ""), c.written);
        }
    }
}

// A service that starts while the stub waits: the check series goes on to the call.
TEST_F(StubServiceCheck, ServiceStartingDuringTheChecksIsUsed)
{
    // Stopped twice, then running: two pauses, then the check passes. The last state repeats for
    // any later query.
    state_.script({ServiceStopped, ServiceStopped, ServiceRunning});
    EXPECT_NO_THROW(TKvSysInfoStub::CheckService());
    EXPECT_EQ(sleeper_.pauses.size(), 2u);
}

TEST(StubErrorText, LineBreaksAreRemovedSoTheFailureIsOneLine)
{
    struct Case { const char* message; const char* text; };
    // A CR LF pair is removed outright, while a lone CR or LF becomes a space: "a\nb\rc" gives "a
    // b c".
    for (auto c : std::vector<Case>{{"uno\r\ndos", "SysInfoException=unodos"},
                                    {"uno \r\ndos\r\n", "SysInfoException=uno dos"},
                                    {"a\nb\rc", "SysInfoException=a b c"},
                                    {"", "SysInfoException="}})
        EXPECT_EQ(TKvSysInfoStub::ErrorText(c.message), c.text);
}

} // namespace
} // namespace kv::sysinfo
