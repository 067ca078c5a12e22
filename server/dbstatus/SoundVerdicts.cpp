#include "server/dbstatus/SoundVerdicts.h"

#include "runtime/core/Seams.h"
#include "server/dbstatus/TKvVelmorDBStatus.h"

#include <algorithm>

namespace kv::dbstatus {

SoundVerdicts& SoundVerdicts::Process()
{
    static SoundVerdicts verdicts(TKvVelmorDBStatus::CheckDatabase);
    return verdicts;
}

SoundVerdicts::SoundVerdicts(Check check) : check_(std::move(check)) {}

void SoundVerdicts::CheckDatabase(const std::string& connectionString, std::chrono::milliseconds keep)
{
    if (keep.count() <= 0) {
        check_(connectionString);
        return;
    }
    const Time began = clock().steadyNow();
    std::uint64_t failures = 0;
    if (KeptSound(connectionString, began, keep, failures)) return;
    try {
        check_(connectionString);
    } catch (...) {
        Forget(connectionString);
        throw;
    }
    Remember(connectionString, began, keep, failures);
}

std::size_t SoundVerdicts::KeptCount() const
{
    std::lock_guard lock(mutex_);
    return sound_.size();
}

bool SoundVerdicts::KeptSound(const std::string& connectionString, Time now, std::chrono::milliseconds keep,
                              std::uint64_t& failures) const
{
    std::lock_guard lock(mutex_);
    failures = failures_;
    const auto found = sound_.find(connectionString);
    return found != sound_.end() && now >= found->second && now - found->second < keep;
}

void SoundVerdicts::Remember(const std::string& connectionString, Time checkedAt, std::chrono::milliseconds keep,
                             std::uint64_t failuresBefore)
{
    std::lock_guard lock(mutex_);
    if (failures_ != failuresBefore) return;
    if (sound_.size() >= MaxKept && !sound_.contains(connectionString)) {
        const Time now = clock().steadyNow();
        std::erase_if(sound_, [&](const auto& entry) { return now - entry.second >= keep; });
        if (sound_.size() >= MaxKept)
            sound_.erase(std::min_element(sound_.begin(), sound_.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; }));
    }
    // Of two sound checks at once, the later beginning counts.
    const auto [entry, added] = sound_.try_emplace(connectionString, checkedAt);
    if (!added) entry->second = std::max(entry->second, checkedAt);
}

void SoundVerdicts::Forget(const std::string& connectionString)
{
    std::lock_guard lock(mutex_);
    sound_.erase(connectionString);
    ++failures_;
}

} // namespace kv::dbstatus
