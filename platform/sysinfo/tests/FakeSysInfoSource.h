/*
 * A fake source that turns each call into a request text such as "server <key> 0", records it, and
 * answers with the text set for exactly that request, or with an empty text. A mutex guards both
 * the answers and the record of requests, so set, asked and the source calls can run on different
 * threads.
 */
#pragma once
// A system-information source that answers from texts the test sets and records what it was asked.

#include "platform/sysinfo/SysInfoSource.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kv::sysinfo::testing {

class FakeSysInfoSource final : public SysInfoSource {
public:
    std::string CachedGetClient(const std::string& Key, int DataOption) override
    {
        // The request text must match the strings tests pass to set, including the data option.
        return answer("client " + Key + " " + std::to_string(DataOption));
    }
    std::string GetClients(int TypeSystem) override { return answer("clients " + std::to_string(TypeSystem)); }
    std::string GetServer(const std::string& Key, int DataOption) override
    {
        return answer("server " + Key + " " + std::to_string(DataOption));
    }
    std::string GetServers(int TypeSystem) override { return answer("servers " + std::to_string(TypeSystem)); }
    std::string CachedGetPlatformClient() override { return answer("platform"); }

    void set(const std::string& request, std::string text)
    {
        std::lock_guard lock(mutex_);
        answers_[request] = std::move(text);
    }
    std::vector<std::string> asked()
    {
        std::lock_guard lock(mutex_);
        // The copy lets a test inspect the requests without holding the lock.
        return asked_;
    }

private:
    std::string answer(const std::string& request)
    {
        std::lock_guard lock(mutex_);
        asked_.push_back(request);
        auto it = answers_.find(request);
        // An unknown request is still recorded and answers with an empty text.
        return it == answers_.end() ? std::string() : it->second;
    }
    std::mutex mutex_;
    std::map<std::string, std::string> answers_;
    std::vector<std::string> asked_;
};

} // namespace kv::sysinfo::testing
