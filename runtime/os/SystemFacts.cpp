/*
 * Reads memory, processor and system version facts from /proc, os-release and uname. Each falls
 * back to empty values when its source cannot be read.
 */
#include "runtime/os/Os.h"
#include "runtime/os/SystemFiles.h"

#include <sys/utsname.h>

namespace kv::os {

namespace {

std::optional<utsname> kernel()
{
    utsname names{};
    if (uname(&names) != 0)
        return std::nullopt;
    return names;
}

} // namespace

MemoryInfo memory()
{
    auto text = detail::readTextFile("/proc/meminfo");
    return text ? detail::parseMemInfo(*text) : MemoryInfo{};
}

ProcessorInfo processor()
{
    auto names = kernel();
    auto text = detail::readTextFile("/proc/cpuinfo");
    // The uname machine string supplies the architecture for the processor identifier; it is empty
    // when uname fails.
    return detail::parseCpuInfo(text.value_or(std::string()), names ? names->machine : "");
}

SystemVersion systemVersion()
{
    SystemVersion version;
    auto names = kernel();
    // os-release lives in /etc, or only in /usr/lib on a read-only /etc.
    auto text = detail::readTextFile("/etc/os-release");
    if (!text)
        text = detail::readTextFile("/usr/lib/os-release");
    if (text) {
        auto pretty = detail::osReleaseValue(*text, "PRETTY_NAME");
        // An empty or missing PRETTY_NAME falls back to NAME, and with neither the kernel's
        // sysname below is used.
        if (!pretty || pretty->empty())
            pretty = detail::osReleaseValue(*text, "NAME");
        version.productName = pretty.value_or(std::string());
    }
    if (version.productName.empty() && names)
        version.productName = names->sysname;
    // The version is the kernel release, and the service pack always stays empty.
    if (names)
        version.version = names->release;
    return version;
}

} // namespace kv::os
