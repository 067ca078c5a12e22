// The log-on session's twelve connection values: the log-on server's own, read by method number
// through the late-bound object behind the session, unchanged.

#include "LogueoFixture.h"

#include "platform/logon/DispatchLogOn.h"
#include "platform/logon/LogOnMethods.h"
#include "platform/logon/tests/ScriptedDispatch.h"
#include "runtime/core/Exceptions.h"

namespace kv::launcher::testing {
namespace {

struct Group {
    std::string name;
    std::int32_t kind;   // as the server sends it
    std::int32_t value;
    std::int32_t secondValue;
};

// Three groups of a name, a one-byte kind, an integer and a second integer; the first is the
// application server's (name, connection type, time-out, port). Only the kind's low byte counts.
TEST_F(LogueoTest, ConnectionSettingsAreTheLogOnServersOwnValues)
{
    const auto object = logon::testing::scripted("TalvoCli");
    object->answer(logon::method::LogOn, Variant(true))
        .answer(logon::method::GetLogOnStatus, Variant(0))
        .answer(logon::method::GetLogOnStatusText, Variant(""));
    const Group groups[] = {{"APPSRV01", 2, 30000, 211}, {"RESPALDO", 0x101, 15000, 212}, {"", 3, -1, 0}};
    const DispId ids[3][4] = {{44, 45, 46, 70}, {47, 48, 49, 71}, {50, 51, 52, 72}};
    for (int g = 0; g < 3; ++g) {
        object->answer(ids[g][0], Variant(groups[g].name));
        object->answer(ids[g][1], Variant(groups[g].kind));
        object->answer(ids[g][2], Variant(groups[g].value));
        object->answer(ids[g][3], Variant(groups[g].secondValue));
    }
    TLogueo logueo(programFile(), 0, "BRUMO", [&] { return std::make_shared<logon::DispatchLogOn>(object); },
                   defaultParameters());
    EXPECT_THROW(logueo.GetConnectionName1(), Exception) << "no server before the sign-on";

    std::string message;
    ASSERT_TRUE(logueo.LogOn(0, false, "ana", "clave", "2", 0, 0, message)) << message;
    const Group read[] = {
        {logueo.GetConnectionName1(), logueo.GetConnectionKind1(), logueo.GetConnectionValue1(),
         logueo.GetConnectionSecondValue1()},
        {logueo.GetConnectionName2(), logueo.GetConnectionKind2(), logueo.GetConnectionValue2(),
         logueo.GetConnectionSecondValue2()},
        {logueo.GetConnectionName3(), logueo.GetConnectionKind3(), logueo.GetConnectionValue3(),
         logueo.GetConnectionSecondValue3()},
    };
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(read[g].name, groups[g].name) << "group " << g + 1;
        EXPECT_EQ(read[g].kind, groups[g].kind & 0xFF) << "group " << g + 1;
        EXPECT_EQ(read[g].value, groups[g].value) << "group " << g + 1;
        EXPECT_EQ(read[g].secondValue, groups[g].secondValue) << "group " << g + 1;
    }

    // A server that answers no late-bound calls has none to give.
    TLogueo scripted(programFile(), 0, "BRUMO", [&] { return server; }, defaultParameters());
    ASSERT_TRUE(scripted.LogOn(0, false, "ana", "clave", "2", 0, 0, message)) << message;
    EXPECT_THROW(scripted.GetConnectionKind1(), Exception);
}

} // namespace
} // namespace kv::launcher::testing
