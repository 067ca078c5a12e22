/*
 * Reads a process's user and system time, in clock ticks, from its /proc stat line and converts it
 * to seconds with the tick rate. CpuSecondsDuring takes this reading before and after a call and
 * answers the difference.
 */
#include "runtime/os/testing/CpuSeconds.h"

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kv::os::testing {

double CpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto nameEnd = line.rfind(')');   // the program's name may hold blanks and parentheses
    // A missing process leaves the line empty, and there is no ')' to find.
    if (nameEnd == std::string::npos) return 0;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string field;
    // Eleven reads skip the third to the thirteenth fields, so the next two reads are utime and
    // stime.
    for (int i = 3; i < 14; ++i) fields >> field;   // state .. cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    // With 100 ticks per second, 250 ticks of user and system time together come to 2.5 s.
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double CpuSecondsDuring(pid_t pid, const std::function<void()>& call)
{
    const double before = CpuSeconds(pid);
    call();
    return CpuSeconds(pid) - before;
}

} // namespace kv::os::testing
