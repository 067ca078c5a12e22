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
    const Digest key = crypto::Sha256(connectionString);
    const Time began = clock().steadyNow();
    std::uint64_t failures = 0;
    if (KeptSound(key, began, keep, failures)) return;
    try {
        check_(connectionString);
    } catch (...) {
        Forget(key);
        throw;
    }
    Remember(key, began, failures);
}

std::size_t SoundVerdicts::KeptCount() const
{
    std::lock_guard lock(mutex_);
    return sound_.size();
}

bool SoundVerdicts::KeptSound(const Digest& key, Time now, std::chrono::milliseconds keep, std::uint64_t& failures)
{
    std::lock_guard lock(mutex_);
    failures = failures_;
    // At most MaxKept entries: a sweep per look-up costs little next to the check it may spare.
    std::erase_if(sound_, [&](const auto& entry) { return now >= entry.second && now - entry.second >= keep; });
    const auto found = sound_.find(key);
    return found != sound_.end() && now >= found->second;
}

void SoundVerdicts::Remember(const Digest& key, Time checkedAt, std::uint64_t failuresBefore)
{
    std::lock_guard lock(mutex_);
    if (failures_ != failuresBefore) return;
    // Verdicts whose time is over went at the look-up; what is left is still good, so the oldest goes.
    if (sound_.size() >= MaxKept && !sound_.contains(key))
        sound_.erase(std::min_element(sound_.begin(), sound_.end(),
                                      [](const auto& a, const auto& b) { return a.second < b.second; }));
    // Of two sound checks at once, the later beginning counts.
    const auto [entry, added] = sound_.try_emplace(key, checkedAt);
    if (!added) entry->second = std::max(entry->second, checkedAt);
}

void SoundVerdicts::Forget(const Digest& key)
{
    std::lock_guard lock(mutex_);
    sound_.erase(key);
    ++failures_;
}

} // namespace kv::dbstatus
