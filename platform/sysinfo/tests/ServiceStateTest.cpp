#include "platform/sysinfo/ServiceState.h"

#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::sysinfo {
namespace {

class PidFileState : public ::testing::Test {
protected:
    std::filesystem::path file() const { return temp_.path() / "Run" / "DaDuvErirOvuvara.pid"; }
    void writeRaw(const std::string& text) const
    {
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::trunc) << text;
    }
    os::testing::TempFolder temp_;
};

TEST_F(PidFileState, LiveProcessReportsTheStateItWrote)
{
    for (auto state : {ServiceStartPending, ServiceRunning, ServiceStopPending}) {
        PidFile::Write(file(), state);
        EXPECT_EQ(PidFile::Read(file()), state);
    }
}

// A record left by a process that has ended reads as stopped, whatever state it names; so does
// a record whose pid now belongs to a later process (its start time differs).
TEST_F(PidFileState, RecordOfAnEndedProcessReadsAsStopped)
{
    const pid_t child = ::fork();
    if (child == 0) _exit(0);
    ::waitpid(child, nullptr, 0);
    writeRaw(std::to_string(child) + "\nrunning\n12345\n");
    EXPECT_EQ(PidFile::Read(file()), ServiceStopped);

    writeRaw(std::to_string(::getpid()) + "\nrunning\n1\n");
    EXPECT_EQ(PidFile::Read(file()), ServiceStopped);
}

TEST_F(PidFileState, MissingOrMalformedRecordCannotBeQueried)
{
    EXPECT_EQ(PidFile::Read(file()), std::nullopt);
    for (const char* text : {"", "abc\nrunning\n", "12\n", "99999999999999\nrunning\n1\n"}) {
        writeRaw(text);
        EXPECT_EQ(PidFile::Read(file()), std::nullopt) << text;
    }
}

} // namespace
} // namespace kv::sysinfo
