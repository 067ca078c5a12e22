// The record against the real session server: the demo installation served by kvsysinfod and
// vostreld, a user signed on there, and the record handed to the server database connection as
// its source of connection strings. The string the session object answers opens the company's own
// database; a session with no company, or a session server nobody serves, leaves the connection
// without a string, and connecting is refused with 1136.

#include "platform/session/TManagerSession.h"

#include "demo/remote/DemoServices.h"
#include "demo/walk/DemoWalk.h"
#include "platform/ado/TDBConnectionBR.h"
#include "platform/app/TKvApplication.h"
#include "platform/except/ETalvo.h"
#include "platform/result/TVarResult.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "runtime/ini/IniFile.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace kv {
namespace {

namespace fs = std::filesystem;

class SessionRecord : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        try {
            root_ = std::make_unique<kv::testing::TempFolder>();
            kovexRoot_ = std::make_unique<testfs::ScopedEnv>("KOVEX_ROOT", root_->path().string());
            demo::DemoServicesSetup setup;
            setup.root = root_->path();
            setup.sources = KV_DEMO_SOURCES;
            setup.sysinfoProgram = KV_SYSINFOD;
            setup.hostProgram = KV_VOSTRELD;
            setup.serverLibrary = KV_VOSTREL_LIBRARY;
            services_ = std::make_unique<demo::DemoServices>(setup);
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
    }
    static void TearDownTestSuite()
    {
        services_.reset();
        kovexRoot_.reset();
        root_.reset();
    }

    void SetUp() override { ASSERT_TRUE(services_) << failure_; }

    // Where the record looks for the session server (Services.Ini [SessionServer]).
    static void PointRecordsAt(const std::string& socket)
    {
        IniFile(fs::path(TKvApplication::GetCommonDataFolder("")) / "Services.Ini")
            .writeString("SessionServer", "UnixSocket", socket);
    }

    // The demo user signed on at `company` ("" for none); the session's client descriptor. One
    // session per company: each record asks the server afresh.
    static std::string SignOn(const std::string& company)
    {
        static std::map<std::string, std::string> descriptors;
        if (const auto known = descriptors.find(company); known != descriptors.end()) return known->second;
        demo::RemoteSession session(services_->UnixSocket());
        const demo::SignOnAnswer answer =
            session.Login(demo::DemoServices::Installation, std::string(demo::DemoDomain) + "\\" + demo::DemoUser,
                          demo::EncipheredDemoPassword(), "CAJA-1", company);
        EXPECT_TRUE(answer.ok) << company;
        return descriptors[company] = answer.descriptor;
    }

    static std::unique_ptr<kv::testing::TempFolder> root_;
    static std::unique_ptr<testfs::ScopedEnv> kovexRoot_;
    static std::unique_ptr<demo::DemoServices> services_;
    static std::string failure_;
};

std::unique_ptr<kv::testing::TempFolder> SessionRecord::root_;
std::unique_ptr<testfs::ScopedEnv> SessionRecord::kovexRoot_;
std::unique_ptr<demo::DemoServices> SessionRecord::services_;
std::string SessionRecord::failure_;

// Plain and shaped, the session's string opens the company's database (its branch table is
// there: a database the connection made anew would have none). Without a company, or without a
// session server, the connection has no string: 1136, with the component's name.
TEST_F(SessionRecord, TheSessionsConnectionStringOpensTheCompanysDatabase)
{
    struct Case {
        const char* what;
        std::string company;
        bool shaped;
        bool served;     // the record reaches the daemon
        bool connects;
    };
    for (const Case& c : {Case{"plain", demo::DemoCompany, false, true, true},
                          Case{"shaped", demo::DemoCompany, true, true, true},
                          Case{"no company", "", false, true, false},
                          Case{"no session server", demo::DemoCompany, false, false, false}}) {
        SCOPED_TRACE(c.what);
        PointRecordsAt(c.served ? services_->UnixSocket().socketPath : (root_->path() / "nadie.sock").string());
        const std::string descriptor = SignOn(c.company);
        TManagerSession record;
        record.Resolve(descriptor);
        EXPECT_EQ(record.CompanyName, c.served ? c.company : "");

        ado::TDBConnectionBR connection("ConexionEmpresa");
        connection.setIsShape(c.shaped);
        connection.setBatchApplier(&record);
        if (c.connects) {
            ASSERT_NO_THROW(connection.SetConnected(true));
            Command branches(connection.Connection(), "SELECT NRO_SUCURS, SUCUR_CCEN FROM CTA107");
            const RecordsetRef rows = branches.Execute();
            ASSERT_EQ(rows->RecordCount(), 1);
            EXPECT_EQ(rows->Value(0).toInt32(), 1);
            connection.SetConnected(false);
            continue;
        }
        try {
            connection.SetConnected(true);
            ADD_FAILURE() << "connected without a connection string";
        } catch (const ETalvo& e) {
            EXPECT_EQ(e.Result()->ErrorCode, 1136);
            EXPECT_EQ(e.Result()->Method, "CheckConnectionString");
            EXPECT_EQ(e.Message(), "El componente ConexionEmpresa no tiene una cadena de conexión.");
        }
        EXPECT_FALSE(connection.Connected());
    }
}

} // namespace
} // namespace kv
