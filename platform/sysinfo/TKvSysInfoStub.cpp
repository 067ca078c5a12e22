/*
 * Serves the five system-information reads by making one remote call per request and returning the
 * service's answer, or an error line from ErrorText. remoteCall loads the settings, checks the
 * service, reads the channel key, opens a SysInfoConnection and calls ISvr_SysInfo through a
 * proxy. cachedCall puts an AnswerCache in front of it. sourceSlot holds the source the gateway
 * reads, and ScopedSysInfoSource swaps it.
 */
#include "platform/sysinfo/TKvSysInfoStub.h"

#include "platform/app/TKvApplication.h"
#include "platform/sysinfo/KeyFiles.h"
#include "platform/sysinfo/ServiceState.h"
#include "platform/sysinfo/ServiceTexts.h"
#include "platform/sysinfo/SysInfoProxy.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/Os.h"

#include <climits>
#include <map>
#include <mutex>

namespace kv::sysinfo {

namespace {

constexpr auto kCacheLifetime = std::chrono::minutes(1);
constexpr int kServiceChecks = 4;

// Answers kept for a minute, keyed by installation key ("Client" for the platform record).
class AnswerCache {
public:
    bool find(const std::string& key, std::string& answer)
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end()) return false;
        // An entry is served while its age is at most one minute. An older one is erased only when
        // its key is looked up again or the cache is cleared.
        if (clock().now() - it->second.stored > kCacheLifetime) {
            entries_.erase(it);
            return false;
        }
        answer = it->second.answer;
        return true;
    }
    void replace(const std::string& key, const std::string& answer)
    {
        std::lock_guard lock(mutex_);
        // The old entry is dropped first, so a failed answer removes a stale good one instead of
        // leaving it in place. Any answer containing "SysInfoException" anywhere is not stored.
        entries_.erase(key);
        if (answer.find("SysInfoException") == std::string::npos)
            entries_.emplace(key, Entry{answer, clock().now()});
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    struct Entry {
        std::string answer;
        std::chrono::system_clock::time_point stored;
    };
    std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;
};

AnswerCache& clientCache()
{
    static AnswerCache cache;
    return cache;
}

AnswerCache& platformCache()
{
    static AnswerCache cache;
    return cache;
}

// The account name without its domain: what follows the first backslash.
std::string serviceUserName()
{
    const std::string user = TKvApplication::GetUserName();
    const auto slash = user.find('\\');
    return slash == std::string::npos ? user : user.substr(slash + 1);
}

// One remote call on its own connection, after the service check. Never raises.
template <class Operation>
std::string remoteCall(Operation operation) noexcept
{
    try {
        // The settings come first: the service check needs them, and a bad value must be reported
        // as what it is, not as a service that cannot be found.
        const SysInfoSettings settings = LoadSysInfoSettings();
        TKvSysInfoStub::CheckService();
        ChannelKey key = ReadChannelKey(settings.channelKeyFile);
        SysInfoConnection connection(settings, key);
        // The local key array is zero-filled as soon as the connection has been built, before the
        // remote operation runs.
        key.fill(0);
        auto proxy = CoSvr_SysInfo::Create(connection);
        return operation(*proxy);
    } catch (const std::exception& e) {
        return TKvSysInfoStub::ErrorText(e.what());
    } catch (...) {
        return TKvSysInfoStub::ErrorText("Error desconocido del servicio de información del sistema");
    }
}

std::string cachedCall(AnswerCache& cache, const std::string& key, auto operation)
{
    std::string answer;
    // find and replace take the lock separately. Concurrent misses for one key each make their own
    // remote call, and the last answer stored wins.
    if (cache.find(key, answer)) return answer;
    answer = remoteCall(operation);
    cache.replace(key, answer);
    return answer;
}

// Each override passes a local string as the out argument and returns it, adapting the static
// out-parameter calls to SysInfoSource.
class StubSource final : public SysInfoSource {
public:
    std::string CachedGetClient(const std::string& Key, int DataOption) override
    {
        std::string answer;
        TKvSysInfoStub::CachedGetClient(Key, DataOption, answer);
        return answer;
    }
    std::string GetClients(int TypeSystem) override
    {
        std::string answer;
        TKvSysInfoStub::GetClients(TypeSystem, answer);
        return answer;
    }
    std::string GetServer(const std::string& Key, int DataOption) override
    {
        std::string answer;
        TKvSysInfoStub::GetServer(Key, DataOption, answer);
        return answer;
    }
    std::string GetServers(int TypeSystem) override
    {
        std::string answer;
        TKvSysInfoStub::GetServers(TypeSystem, answer);
        return answer;
    }
    std::string CachedGetPlatformClient() override
    {
        std::string answer;
        TKvSysInfoStub::CachedGetPlatformClient(answer);
        return answer;
    }
};

} // namespace

void TKvSysInfoStub::CachedGetClient(const std::string& Key, int DataOption, std::string& Answer)
{
    auto operation = [&](ISvr_SysInfo& svr) { return svr.GetClient(Key, serviceUserName(), DataOption); };
    // Only data option 0 is cached, under Key alone. Other options always go to the service and
    // leave the cache untouched.
    Answer = DataOption == 0 ? cachedCall(clientCache(), Key, operation) : remoteCall(operation);
}

void TKvSysInfoStub::GetClients(int TypeSystem, std::string& Answer)
{
    Answer = remoteCall([&](ISvr_SysInfo& svr) { return svr.GetClients(TypeSystem); });
}

void TKvSysInfoStub::GetServer(const std::string& Key, int DataOption, std::string& Answer)
{
    Answer = remoteCall([&](ISvr_SysInfo& svr) { return svr.GetServer(Key, DataOption); });
}

void TKvSysInfoStub::GetServers(int TypeSystem, std::string& Answer)
{
    Answer = remoteCall([&](ISvr_SysInfo& svr) { return svr.GetServers(TypeSystem); });
}

void TKvSysInfoStub::CachedGetPlatformClient(std::string& Answer)
{
    Answer = cachedCall(platformCache(), "Client", [](ISvr_SysInfo& svr) { return svr.GetPlatformClient(); });
}

bool TKvSysInfoStub::GetServiceState(std::string_view Machine, std::string_view ServiceName, int& State)
{
    const auto state = serviceStateSource().queryState(Machine, ServiceName);
    if (!state) return false;
    State = *state;
    return true;
}

void TKvSysInfoStub::CheckService()
{
    int state = ServiceUnknown;
    int pause = -1;   // read once per series, when first needed
    for (int check = 0; check < kServiceChecks; ++check) {
        if (!GetServiceState(os::computerName(), kServiceName, state)) throw Exception(kServiceNotQueryable);
        if (state == ServiceRunning) return;
        // Any state other than running or stopped ends the checks at once; only a stopped service
        // is waited for. After four stopped checks, each followed by a pause, the stopped state is
        // reported.
        if (state != ServiceStopped) break;
        if (pause < 0) pause = ReattemptsSleep();
        sleeper().sleep(std::chrono::milliseconds(pause));
    }
    throw Exception(Format(kServiceNotRunningFormat, {ServiceStateWord(state)}));
}

int TKvSysInfoStub::ReattemptsSleep()
{
    IniFile ini(ServicesIniPath());
    if (!ini.exists()) return 2000;
    int seconds = ini.readInteger(kServicesSection, "ReattemptsSleep", -1);
    if (seconds == -1) {
        seconds = 2;
        try {
            ini.writeInteger(kServicesSection, "ReattemptsSleep", seconds);
        } catch (const std::exception&) {
            // A read-only settings file still gives the default pause.
        }
    }
    if (seconds < 0) seconds = 0;
    // Seconds become milliseconds: 3 gives 3000 and a negative value gives 0. Anything above
    // INT_MAX/1000 gives INT_MAX/1000*1000, so the product cannot overflow int.
    return seconds > INT_MAX / 1000 ? INT_MAX / 1000 * 1000 : seconds * 1000;
}

std::string TKvSysInfoStub::ErrorText(std::string_view Message)
{
    std::string text = "SysInfoException=";
    for (std::size_t i = 0; i < Message.size(); ++i) {
        // A CR LF pair is dropped with no blank in its place. "a\r\nb" gives
        // "SysInfoException=ab", while "a\nb" gives "SysInfoException=a b".
        if (Message[i] == '\r' && i + 1 < Message.size() && Message[i + 1] == '\n') {
            ++i;
            continue;
        }
        // A lone line break or NUL would split the record: it becomes a blank.
        const char c = Message[i];
        text += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
    }
    return text;
}

void TKvSysInfoStub::ClearCaches()
{
    clientCache().clear();
    platformCache().clear();
}

SysInfoSource& TKvSysInfoStub::Source()
{
    static StubSource source;
    return source;
}

namespace {
SysInfoSource*& sourceSlot()
{
    // Initialised once to the stub's own source. ScopedSysInfoSource writes this same pointer.
    static SysInfoSource* current = &TKvSysInfoStub::Source();
    return current;
}
} // namespace

SysInfoSource& sysInfoSource() { return *sourceSlot(); }

// Saves the current source and installs the replacement, and the destructor puts the saved one
// back. Nested scopes ended in reverse order therefore restore each earlier source.
ScopedSysInfoSource::ScopedSysInfoSource(SysInfoSource& replacement) : previous_(sourceSlot())
{
    sourceSlot() = &replacement;
}

ScopedSysInfoSource::~ScopedSysInfoSource() { sourceSlot() = previous_; }

} // namespace kv::sysinfo
