#pragma once
// A destination of log messages (the text file or the event log). The facade offers a message to a
// writer only when the writer's level selects its kind; a writer never raises.

#include "platform/log/TLogType.h"
#include "platform/log/TPropertyWriter.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

// The entries of one Log.Ini section as read (name, value), looked up ignoring case; the first of
// duplicate names wins, as the ini reader's own lookup does.
class LogSection {
public:
    LogSection() = default;
    explicit LogSection(std::vector<std::pair<std::string, std::string>> entries) : entries_(std::move(entries)) {}
    std::optional<std::string> value(std::string_view name) const;
    // The value a writer applies: the section's own, or under `global` an empty text for an absent
    // name (so [GLOBAL] resets it to its default); nothing when the key is to be left alone.
    std::optional<std::string> valueToApply(std::string_view name, bool global) const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

class TWriterLog {
public:
    virtual ~TWriterLog() = default;

    // Writes one message; true when it reached the destination.
    virtual bool Write(TLogType kind, std::string_view text) = 0;
    virtual TPropertyWriter& Properties() = 0;
    // Takes the writer's keys from a section. With `global` set every key is applied (an absent one
    // with its default), otherwise only the keys the section names.
    virtual void ApplySection(const LogSection& section, bool global) = 0;

protected:
    // DOMAIN\USER of the process, read once; it can never add a line to a log.
    const std::string& userName();

private:
    std::optional<std::string> userName_;
};

} // namespace kv
