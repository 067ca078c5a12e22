#include "server/dictionary/InstallationCipherBlocks.h"

#include "runtime/text/Text.h"

namespace kv::dictionary {

InstallationCipherBlocks& InstallationCipherBlocks::OfProcess()
{
    static InstallationCipherBlocks kept;
    return kept;
}

std::uint64_t InstallationCipherBlocks::Additions(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(text::fold(key));
    return found == entries_.end() ? 0 : found->second.additions;
}

void InstallationCipherBlocks::Replace(const std::string& key, StoredCipherBlocks blocks,
                                       std::uint64_t additionsBefore)
{
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[text::fold(key)];
    if (entry.additions == additionsBefore)
        entry.blocks = std::move(blocks);
    else
        entry.blocks.Merge(blocks);
    entry.read = true;
}

void InstallationCipherBlocks::Add(const std::string& key, std::string_view encrypted)
{
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[text::fold(key)];
    entry.blocks.Add(encrypted);
    ++entry.additions;
}

std::optional<bool> InstallationCipherBlocks::CarriedBy(const std::string& key, std::string_view given) const
{
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(text::fold(key));
    if (found == entries_.end() || !found->second.read) return std::nullopt;
    return found->second.blocks.CarriedBy(given);
}

} // namespace kv::dictionary
