// The server objects' logger: one per thread, named by the first object named on the thread, let
// go with the object whose name it bears.

#include "server/objects/TTalvo_CustomMtsAutoObjectTalvo.h"
#include "server/objects/tests/ObjectsTestSupport.h"
#include "runtime/core/testing/TestThread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <latch>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace kv::objects {
namespace {

// An object that names itself on every activation, as the library's classes do.
class NamedObject : public TTalvo_CustomMtsAutoObjectTalvo {
public:
    explicit NamedObject(std::string name) : name_(std::move(name)) {}
    void Activate() override { SetComponentName(name_); }

private:
    std::string name_;
};

class ObjectLog : public ::testing::Test {
protected:
    ObjectLog()
    {
        if (const char* value = std::getenv("KOVEX_ROOT"))
            previousRoot_ = value;
        ::setenv("KOVEX_ROOT", root_.path().c_str(), 1);
    }
    ~ObjectLog() override
    {
        if (previousRoot_)
            ::setenv("KOVEX_ROOT", previousRoot_->c_str(), 1);
        else
            ::unsetenv("KOVEX_ROOT");
    }

    // Each case runs on a thread of its own, which starts without a logger as a host's thread does.
    template <class Body>
    static void onNewThread(Body body)
    {
        TestThread(std::move(body)).join();
    }

    // The content of the log file of that name, wherever under the root it was written; empty when none.
    std::string logFile(const std::string& name) const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path()))
            if (entry.path().filename() == name) {
                std::ifstream in(entry.path(), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
        return {};
    }

private:
    testing::TempFolder root_;
    std::optional<std::string> previousRoot_;
};

TEST_F(ObjectLog, TwoSessionObjectsOnOneThreadWriteToOneFile)
{
    onNewThread([] {
        NamedObject first("TalvoSession");
        NamedObject second("TalvoSession");
        first.Activate();
        second.Activate();
        EXPECT_EQ(&first.ObjectLog(), &second.ObjectLog());
        EXPECT_EQ(first.ObjectLog().ProcessId, "TalvoSession");
        first.ObjectLog().WriteLog(ltError, "mensaje del primero");
        second.ObjectLog().WriteLog(ltError, "mensaje del segundo");
    });
    const std::string content = logFile("TalvoSession.log");
    EXPECT_NE(content.find("mensaje del primero"), std::string::npos);
    EXPECT_NE(content.find("mensaje del segundo"), std::string::npos);
}

TEST_F(ObjectLog, DestroyingTheObjectItIsNamedAfterLetsTheLoggerGoAndTheNextActivationNamesANewOne)
{
    onNewThread([] {
        auto first = std::make_unique<NamedObject>("TalvoSession");
        NamedObject second("TalvoSession");
        first->Activate();
        second.Activate();
        first->ObjectLog().WriteLog(ltError, "antes");

        first.reset();
        EXPECT_EQ(ThreadObjectLog(), nullptr);

        // The next use makes a new logger, unnamed until an object is activated again.
        EXPECT_EQ(second.ObjectLog().ProcessId, "");
        second.Activate();
        EXPECT_EQ(second.ObjectLog().ProcessId, "TalvoSession");
        second.ObjectLog().WriteLog(ltError, "despues");
    });
    const std::string content = logFile("TalvoSession.log");
    EXPECT_NE(content.find("antes"), std::string::npos);
    EXPECT_NE(content.find("despues"), std::string::npos);
}

TEST_F(ObjectLog, AThreadFirstNamedByTheDataObjectKeepsThatName)
{
    onNewThread([] {
        NamedObject data("TalvoData");
        data.Activate();
        {
            NamedObject session("TalvoSession");
            session.Activate();
            EXPECT_EQ(session.ComponentName, "TalvoSession");
            EXPECT_EQ(session.ObjectLog().ProcessId, "TalvoData");
            session.ObjectLog().WriteLog(ltError, "desde la sesion");
        }
        // The logger does not bear the session's name, so it outlives the session object.
        ASSERT_NE(ThreadObjectLog(), nullptr);
        EXPECT_EQ(ThreadObjectLog()->ProcessId, "TalvoData");
    });
    EXPECT_NE(logFile("TalvoData.log").find("desde la sesion"), std::string::npos);
    EXPECT_EQ(logFile("TalvoSession.log"), "");
}

TEST_F(ObjectLog, ABlankNameLeavesTheLoggerToBeNamed)
{
    onNewThread([] {
        NamedObject object("TalvoSession");
        object.ObjectLog().ProcessId = " \t";
        object.Activate();
        EXPECT_EQ(object.ObjectLog().ProcessId, "TalvoSession");
    });
}

TEST_F(ObjectLog, EachThreadHasItsOwnLoggerWhichIsTheHostsLogFileThere)
{
    const bool hostMode = ServerHostMode();
    SetServerHostMode(true);
    std::uintptr_t loggers[2] = {};
    std::latch bothMade(2);   // both loggers live at once, so equal addresses would mean one shared logger
    auto worker = [&bothMade](std::uintptr_t& logger) {
        bool arrived = false;
        try {
            NamedObject object("TalvoData");
            object.Activate();
            logger = reinterpret_cast<std::uintptr_t>(&object.ObjectLog());
            EXPECT_EQ(&LogFile(), &object.ObjectLog());
            arrived = true;
            bothMade.arrive_and_wait();
        } catch (...) {
            if (!arrived)
                bothMade.count_down();   // the other thread must not wait for this one forever
            throw;
        }
    };
    std::thread first = TestThread([&] { worker(loggers[0]); });
    std::thread second = TestThread([&] { worker(loggers[1]); });
    first.join();
    second.join();
    SetServerHostMode(hostMode);
    EXPECT_NE(loggers[0], 0u);
    EXPECT_NE(loggers[0], loggers[1]);
}

TEST_F(ObjectLog, LettingTheLoggerGoKeepsALoggerTheHostInstalledSince)
{
    onNewThread([] {
        const bool hostMode = ServerHostMode();
        SetServerHostMode(true);
        TLogFile hosts;
        {
            NamedObject object("TalvoSession");
            object.Activate();
            SetThreadLogFile(&hosts);
        }
        EXPECT_EQ(ThreadObjectLog(), nullptr);
        EXPECT_EQ(&LogFile(), &hosts);
        SetThreadLogFile(nullptr);
        SetServerHostMode(hostMode);
    });
}

} // namespace
} // namespace kv::objects
