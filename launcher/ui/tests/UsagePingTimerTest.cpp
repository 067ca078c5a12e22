// The main window's ping timer bound to the usage ping, against kvpingd started for real: the timer
// stops itself when it fires, the ping goes for the adapter's user and keeps the day, and the
// timer's going stops a ping still under way.

#include "launcher/core/TPingClientThread.h"
#include "launcher/core/UsagePing.h"
#include "launcher/testing/FakeMenuPlatformAdapter.h"
#include "launcher/ui/UsagePingTimer.h"
#include "outside/ping/testing/KvpingdProcess.h"
#include "runtime/registry/Registry.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv::launcher {
namespace {

class PingAdapter final : public testing::FakeMenuPlatformAdapter {
public:
    std::string GetPlatformVersion() override { return "5.2.0.1"; }
};

class UsagePingTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ::setenv("KOVEX_ROOT", root.path().toLocal8Bit().constData(), 1);
        adapter.userName = "CENTRAL\\ana";
        adapter.workingDir = root.path().toStdString();
        QFile file(root.filePath("Cliente_ana.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Ping]\r\nFechaUltimoPing=0\r\n");
    }
    void TearDown() override { ::unsetenv("KOVEX_ROOT"); }

    void SetAddress(const std::string& address)
    {
        RegistryKey::open(Hive::LocalMachine, PingAddressKey, RegistryKey::Mode::Create)
            ->writeString(PingAddressValue, address);
    }
    int LastDay() { return ReadPingSettings(root.filePath("Cliente_ana.ini").toStdString()).lastDay; }

    QTemporaryDir root;
    PingAdapter adapter;
};

TEST_F(UsagePingTimerTest, FiresOncePingsAndKeepsTheDay)
{
    ping::testing::KvpingdProcess daemon(KV_PINGD);
    SetAddress(daemon.address());
    QTimer timer;
    timer.setInterval(10);
    AttachUsagePing(timer, [this] { return &adapter; });
    timer.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunningUsagePing(timer) != nullptr; }, 30000));
    EXPECT_FALSE(timer.isActive()) << "the timer stops itself";
    ASSERT_TRUE(RunningUsagePing(timer)->WaitFor(std::chrono::seconds(20)));
    EXPECT_TRUE(RunningUsagePing(timer)->Succeeded()) << RunningUsagePing(timer)->ErrorMessage();
    EXPECT_EQ(LastDay(), TodayDayNumber());
    EXPECT_EQ(daemon.logLines().size(), 1u);
}

TEST_F(UsagePingTimerTest, WithoutAnAdapterNothingIsSent)
{
    QTimer timer;
    timer.setInterval(10);
    AttachUsagePing(timer, [] { return nullptr; });
    timer.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !timer.isActive(); }, 30000));
    EXPECT_EQ(RunningUsagePing(timer), nullptr);
    EXPECT_EQ(LastDay(), 0);
}

// A peer that takes the request and never answers: letting the timer go ends the ping at once.
TEST_F(UsagePingTimerTest, GoingStopsAPingUnderWay)
{
    QTcpServer silent;   // listens, never accepts: the request waits in its backlog
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    silent.pauseAccepting();
    SetAddress("http://127.0.0.1:" + std::to_string(silent.serverPort()));
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    AttachUsagePing(*timer, [this] { return &adapter; });
    timer->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunningUsagePing(*timer) != nullptr; }, 30000));
    EXPECT_FALSE(RunningUsagePing(*timer)->WaitFor(std::chrono::milliseconds(200))) << "the peer never answers";
    const auto start = std::chrono::steady_clock::now();
    timer.reset();
    // Far below the ping's own 30 s transfer bound, far above a loaded machine's delays.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(LastDay(), 0);
}

} // namespace
} // namespace kv::launcher
