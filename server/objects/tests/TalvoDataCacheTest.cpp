// The data object's cache: built by the first call from the installations the system-information
// service lists, without the ones whose dictionary cannot be read, retried while the service
// fails, found ignoring case, and kept by a pooled object between calls.

#include "server/objects/tests/TalvoDataTestSupport.h"

#include "runtime/complus/ComPlusHost.h"
#include "runtime/complus/ObjectPool.h"
#include "server/system/TTD_System.h"

#include <gmock/gmock.h>

namespace kv::objects::testing {
namespace {

using Cache = TalvoDataTest;

constexpr const char* kUnreadable = "ROTA000001";

TEST_P(Cache, InstallationWhoseDictionaryCannotBeReadStaysOut)
{
    // The second installation has no server record, so its dictionary cannot be reached.
    source_.set("servers 0", key_ + "\r\n" + kUnreadable + "\r\n");
    Variant rs, value;
    data_->GetPropertyValue(kUnreadable, spSystemVersion, rs, value);
    EXPECT_EQ(data_->CachedInstallations(), std::vector<std::string>{key_});
    // The installation has no message catalogue either: the driver's result quotes the text.
    EXPECT_THAT(Message(value), ::testing::HasSubstr(std::string("El número de llave ") + kUnreadable +
                                                     " no se encuentra registrado en el servidor."));

    // It stays out: the service answering for it now does not bring it back.
    data_->GetPropertyValue(key_, spSystemVersion, rs, value);
    EXPECT_EQ(Message(value), "");
    EXPECT_EQ(VarToStr(rs), "2.3.1");
}

TEST_P(Cache, GatewayFailureIsRetriedOnTheNextCall)
{
    source_.set("servers 0", "SysInfoException=servicio detenido\r\n");
    Variant value = Variant("antes");
    // Before the handled part the failure is the call's own; inside it, the result's.
    EXPECT_THROW(data_->RemoveSession(key_, "a", "b", value), std::exception);
    EXPECT_EQ(VarToStr(value), "antes");
    Variant rs;
    data_->GetPropertyValue(key_, spSystemVersion, rs, value);
    EXPECT_NE(Message(value), "");
    EXPECT_TRUE(data_->CachedInstallations().empty());

    source_.set("servers 0", key_ + "\r\n");
    data_->GetPropertyValue(key_, spSystemVersion, rs, value);
    EXPECT_EQ(Message(value), "");
    EXPECT_EQ(VarToStr(rs), "2.3.1");
}

TEST_P(Cache, IdentifiersIgnoreCaseAndTheFirstEntryWins)
{
    std::string lower = key_;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    source_.set("servers 0", key_ + "\r\n" + lower + "\r\n");
    Variant rs, value;
    data_->GetPropertyValue(lower, spSystemVersion, rs, value);
    EXPECT_EQ(Message(value), "");
    EXPECT_EQ(VarToStr(rs), "2.3.1");
    EXPECT_EQ(data_->CachedInstallations(), std::vector<std::string>{key_});
    EXPECT_EQ(data_->GetSystem(lower).HlNumber(), key_);
}

// A pooled object keeps its cache and sessions between activations: a session added in one call
// is validated in the next, through another handle.
TEST_P(Cache, PooledObjectKeepsItsSessionsBetweenCalls)
{
    ComPlusHost host("PC-01");
    host.registerPooledClass(ProgId_TalvoData, [] { return std::make_unique<TTalvoData>(); }, PoolSettings{});
    const auto dataOf = [](ServerObject& o) -> TTalvoData& { return dynamic_cast<TTalvoData&>(o); };

    recSessionProperties r = Record(1, "ana", "Norte", "CAJA-1");
    std::string session = SessionRecordToText(r);
    Variant value;
    host.createHandle(ProgId_TalvoData)->call([&](ServerObject& o) {
        dataOf(o).InitLogin(session, value);
        EXPECT_EQ(dataOf(o).ComponentName, "TalvoData");
    });
    host.createHandle(ProgId_TalvoData)->call([&](ServerObject& o) { dataOf(o).AddSession(session, {}, {}, value); });
    EXPECT_EQ(Message(value), "");
    ASSERT_EQ(host.pool(ProgId_TalvoData)->liveCount(), 1u);

    recSessionProperties check;
    check.UserDescriptor = SessionRecordFromText(session).UserDescriptor;
    check.CompanyDescriptor = SessionRecordFromText(session).CompanyDescriptor;
    std::string text = SessionRecordToText(check);
    Variant talvo, custom;
    host.createHandle(ProgId_TalvoData)->call([&](ServerObject& o) {
        dataOf(o).ValidateClientDescriptor(text, custom, talvo, value);
    });
    EXPECT_EQ(Message(value), "");
    EXPECT_EQ(SessionRecordFromText(text).UserName, "ana");
    EXPECT_EQ(SessionRecordFromText(text).HlNumber, key_);
}

KV_DICTIONARY_BACKENDS(Cache);

} // namespace
} // namespace kv::objects::testing
