/*
 * Finds a section's entries by name regardless of case, chooses the value a writer applies, and
 * reads the process user only once.
 */
#include "platform/log/TWriterLog.h"

#include "runtime/os/Os.h"
#include "runtime/text/Text.h"

namespace kv {

std::optional<std::string> LogSection::value(std::string_view name) const
{
    for (const auto& [entryName, entryValue] : entries_)
        if (text::equalsIgnoreCase(entryName, name))
            return entryValue;
    return std::nullopt;
}

std::optional<std::string> LogSection::valueToApply(std::string_view name, bool global) const
{
    auto found = value(name);
    // Under global an absent name becomes empty text, so the key returns to its default.
    if (!found && global)
        return std::string();
    return found;
}

const std::string& TWriterLog::userName()
{
    if (!userName_)
        userName_ = text::singleLine(os::currentUser());
    return *userName_;
}

} // namespace kv
