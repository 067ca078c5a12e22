// LogFile(): one logger per process, or one per thread in the server host.

#include "platform/log/tests/LogTestSupport.h"

#include "runtime/core/Exceptions.h"

#include <thread>

namespace kv::logtest {
namespace {

class LogFileAccess : public LogTest {
protected:
    ~LogFileAccess() override
    {
        // Clears the thread's logger and leaves host mode, so later tests see the one process-wide
        // logger again.
        SetThreadLogFile(nullptr);
        SetServerHostMode(false);
    }
};

TEST_F(LogFileAccess, AProcessHasOneLoggerForAllItsThreads)
{
    TLogFile* main = &LogFile();
    TLogFile* other = nullptr;
    // A second thread must get the very same logger object as the main thread.
    std::thread([&] { other = &LogFile(); }).join();
    EXPECT_EQ(main, other);
}

TEST_F(LogFileAccess, InTheServerHostEachThreadNeedsItsOwnLogger)
{
    SetServerHostMode(true);
    try {
        LogFile();
        FAIL() << "LogFile() answered without a logger for the thread";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "LogFile. La variable LogFileCOMPlus debe ser creada!!");
        EXPECT_STREQ(dynamic_cast<const Exception&>(error).ClassName(), "Exception");
    }

    TLogFile own;
    // SetThreadLogFile answers the thread's previous logger, which is none here.
    EXPECT_EQ(SetThreadLogFile(&own), nullptr);
    EXPECT_EQ(&LogFile(), &own);

    bool otherThreadRaised = false;
    std::thread([&] {
        try {
            LogFile();
        } catch (const Exception&) {
            otherThreadRaised = true;
        }
    }).join();
    // The logger set on the main thread is not seen by a new thread, which still raises.
    EXPECT_TRUE(otherThreadRaised);

    SetServerHostMode(false);
    // Leaving host mode brings back the shared process logger instead of the thread's own.
    EXPECT_NE(&LogFile(), &own);
}

} // namespace
} // namespace kv::logtest
