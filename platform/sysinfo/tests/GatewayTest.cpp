/*
 * Tests the TKvSysInfoGateWay factories against a FakeSysInfoSource. They check that markers are
 * stripped, that sections are merged once on first use, how section numbers map to data options,
 * how MergeValues works, Boolean and bytes values, key lists, failure reports, the lifetime of
 * shared records, and that shared forms are refused in server-host mode. Each fixture installs the
 * fake through ScopedSysInfoSource and reads the recorded requests afterwards.
 */
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"

#include "platform/log/TLogFile.h"
#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv::sysinfo {
namespace {

using testing::FakeSysInfoSource;

// Every value carries "<S>", so the typed getters must strip it while GetValue keeps it.
const char* const kClient =
    "HLNumber=<S>DEMO01/001\r\nCountryCustomization=<S>CL\r\nSystemDir=<S>/opt/kovex/\r\n"
    "ConfigDir=<S>/etc/kovex/\r\nTipoSistema=<S>1\r\nWorkingDir=<S>/var/kovex/\r\n";

class Gateway : public ::testing::Test {
protected:
    FakeSysInfoSource source_;
    ScopedSysInfoSource seam_{source_};
};

TEST_F(Gateway, ClientRecordPropertiesLoseTheirMarkers)
{
    source_.set("client DEMO01/001 0", kClient);
    const auto client = TKvSysInfoGateWay::SysClientNewInstance("DEMO01/001");
    EXPECT_EQ(client->Key(), "DEMO01/001");
    EXPECT_EQ(client->HLNumber(), "DEMO01/001");
    EXPECT_EQ(client->CountryCustomization(), "CL");
    EXPECT_EQ(client->SystemDir(), "/opt/kovex/");
    EXPECT_EQ(client->ConfigDir(), "/etc/kovex/");
    EXPECT_EQ(client->TipoSistema(), "1");
    EXPECT_EQ(client->WorkingDir(), "/var/kovex/");
    // The raw value keeps its marker, and a lower-case name still finds "HLNumber".
    EXPECT_EQ(client->GetValue("hlnumber"), "<S>DEMO01/001") << "names ignore case";
}

TEST_F(Gateway, SectionViewsMergeTheirSectionOnceOnFirstUse)
{
    source_.set("client K 0", "HLNumber=K\r\nA=1\r\nB=2\r\n");
    // Section 3 repeats A with a new value and adds a Boolean that the base record lacks.
    source_.set("client K 3", "A=9\r\nMostrarTeclado=<B>True\r\n");
    source_.set("client K 1", "{21C81521-EF92-4A79-94B3-9B0905DC6C9D}=<S>http://127.0.0.1:8080/tablero\r\n");
    auto client = TKvSysInfoGateWay::SysClientNewInstance("K");

    auto& config = client->CUConfig();
    EXPECT_TRUE(config.UpdateAutomatico()) << "absent means true";
    EXPECT_TRUE(config.GetBooleanValue("MostrarTeclado", false));
    // The view shares the record's list, so the merged value is seen through the record itself.
    EXPECT_EQ(client->GetValue("A"), "9") << "a repeated name takes the section's value";
    EXPECT_EQ(&client->CUConfig(), &config);
    EXPECT_EQ(client->ServiceLocation().Location(), "http://127.0.0.1:8080/tablero");
    // CUConfig is used first, so section 3 is merged before section 1; A is replaced in place and
    // the new names are added in order of arrival.
    EXPECT_EQ(client->Values().Text(),
              "HLNumber=K\r\nA=9\r\nB=2\r\nMostrarTeclado=<B>True\r\n"
              "{21C81521-EF92-4A79-94B3-9B0905DC6C9D}=<S>http://127.0.0.1:8080/tablero\r\n");
    const auto asked = source_.asked();
    // Calling CUConfig a second time did not ask the service for section 3 again.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "client K 3"), 1);
}

TEST_F(Gateway, SectionNumbersMapToDataOptions)
{
    struct Case { int section; int client; int server; };
    // Expected: client options follow the section for 0 to 4 and are 0 otherwise; server options
    // follow it for 0 to 2 and are 0 otherwise.
    for (auto c : std::vector<Case>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 0}, {4, 4, 0}, {5, 0, 0}, {-1, 0, 0}}) {
        EXPECT_EQ(TKvSysInfoGateWay::ToClientDataOption(c.section), c.client) << c.section;
        EXPECT_EQ(TKvSysInfoGateWay::ToServerDataOption(c.section), c.server) << c.section;
    }
}

TEST(MergeValues, NewNamesAppendRepeatedOnesOverrideEmptyOnesRemove)
{
    // Trace: "b=20" replaces "B=2" in place under the new spelling, "D=4" is appended, and the
    // empty "C=" removes C.
    EXPECT_EQ(TSysClient::MergeValues("A=1\r\nB=2\r\nC=3\r\n", "b=20\r\nD=4\r\nC=\r\n"), "A=1\r\nb=20\r\nD=4\r\n");
    // Lines ending in a bare "\n" are accepted and come out with "\r\n"; the line without '=' is
    // dropped.
    EXPECT_EQ(TSysClient::MergeValues("", "X=1\nsin igual\n"), "X=1\r\n");
}

TEST_F(Gateway, BooleanAndBinaryValues)
{
    source_.set("server S 0",
                "HlNumber=S\r\nConnectionStream=<Y>616263\r\nSi=<B>-1\r\nNo=<B>false\r\nMal=<B>quizas\r\nDictionaryTypeDB=<S>SQLITE\r\n");
    const auto server = TKvSysInfoGateWay::SysServerNewInstance("S");
    EXPECT_EQ(server->ConnectionStream(), "abc");
    EXPECT_EQ(server->DictionaryTypeDB(), "SQLITE");
    // "-1" parses as a non-zero number, so it reads as true.
    EXPECT_TRUE(server->GetBooleanValue("Si", false));
    EXPECT_FALSE(server->GetBooleanValue("No", true));
    EXPECT_TRUE(server->GetBooleanValue("Ausente", true));
    try {
        server->GetBooleanValue("Mal", false);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'quizas' is not a valid boolean value");
    }
    EXPECT_EQ(server->GetBytesValue("Ausente", "def"), "def");
}

TEST_F(Gateway, KeyListsPassTheSystemType)
{
    source_.set("servers 2", "A\r\nB\r\n");
    source_.set("clients 1", "C\r\n");
    // Both 5 and -3 are answered from "servers 2", while a system type of 1 for clients is passed
    // on unchanged.
    EXPECT_EQ(TKvSysInfoGateWay::SysServersNewInstance(5)->Keys().Lines(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(TKvSysInfoGateWay::SysClientsNewInstance(1)->Keys().Lines(), (std::vector<std::string>{"C"}));
    EXPECT_EQ(TKvSysInfoGateWay::SysServers(-3)->Keys().Lines().size(), 2u);
}

TEST_F(Gateway, FailureReportsRaiseTheirMessage)
{
    source_.set("client K 0", "SysInfoException=El Servicio está detenido");
    source_.set("servers 2", "SysInfoException=sin servicio");
    source_.set("platform", "SysInfoException=sin plataforma");
    struct Case { std::function<void()> call; const char* message; };
    for (const auto& c : std::vector<Case>{
             {[] { TKvSysInfoGateWay::SysClientNewInstance("K"); }, "El Servicio está detenido"},
             {[] { TKvSysInfoGateWay::SysClient("K"); }, "El Servicio está detenido"},
             {[] { TKvSysInfoGateWay::SysServersNewInstance(2); }, "sin servicio"},
             {[] { TKvSysInfoGateWay::SysPlatformClientNewInstance(); }, "sin plataforma"},
         }) {
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const Exception& e) {
            // The raised message is exactly the record's SysInfoException value.
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // An empty failure value is no failure.
    source_.set("platform", "SysInfoException=\r\nCommonFilesKovexClient=<S>/opt/comun/\r\n");
    EXPECT_EQ(TKvSysInfoGateWay::SysPlatformClientNewInstance()->CommonFilesKovexClient(), "/opt/comun/");
}

// A caller's shared record stays whole after a later request replaces the kept one.
TEST_F(Gateway, SharedRecordOutlivesTheNextRequest)
{
    source_.set("client A 0", "HLNumber=A\r\nWorkingDir=<S>/a/\r\n");
    source_.set("client B 0", "HLNumber=B\r\nWorkingDir=<S>/b/\r\n");
    // Each caller keeps its own record: the request for B does not invalidate the record already
    // handed out for A.
    const auto first = TKvSysInfoGateWay::SysClient("A");
    const auto second = TKvSysInfoGateWay::SysClient("B");
    EXPECT_EQ(first->WorkingDir(), "/a/");
    EXPECT_EQ(second->WorkingDir(), "/b/");
    EXPECT_NE(first, second);
}

TEST_F(Gateway, SharedFormsAreRefusedInsideTheServerHost)
{
    const std::string refused =
        "No debería utilizar éste método dentro de un componente COM+, cree una nueva instancia usando "
        "SysClientNewInstance, SysServerNewInstance, SysClientsNewInstance, SysServersNewInstance.";
    source_.set("client K 0", kClient);
    // In server-host mode the shared forms raise before asking the source; the NewInstance forms
    // stay allowed.
    SetServerHostMode(true);
    for (const auto& call : std::vector<std::function<void()>>{[] { TKvSysInfoGateWay::SysClient("K"); },
                                                               [] { TKvSysInfoGateWay::SysServers(0); },
                                                               [] { TKvSysInfoGateWay::SysPlatformClient(); }}) {
        try {
            call();
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), refused);
        }
    }
    EXPECT_NO_THROW(TKvSysInfoGateWay::SysClientNewInstance("K"));
    SetServerHostMode(false);
    // Only the NewInstance call reached the source.
    EXPECT_TRUE(source_.asked().size() == 1u) << "a refused request asks nothing";
}

} // namespace
} // namespace kv::sysinfo
