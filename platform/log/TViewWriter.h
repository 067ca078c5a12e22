#pragma once
// Reports log messages to the system's event log (syslog) under the executable's name:
//   tag | message [| DOMAIN\USER]
// Kinds ltError and ltFail are reported as errors, every other kind as information. CR, LF and NUL
// in the message become blanks, as in the text file.

#include "platform/log/TPropertyWriter.h"
#include "platform/log/TWriterLog.h"
#include "runtime/os/Os.h"

#include <functional>
#include <string>
#include <string_view>

namespace kv {

class TViewWriter : public TWriterLog {
public:
    using Reporter = std::function<bool(std::string_view source, os::EventType type, std::string_view message)>;

    // `source`: the executable's name without extension.
    explicit TViewWriter(std::string source);

    bool Write(TLogType kind, std::string_view text) override;
    TPropertyViewWriter& Properties() override { return properties_; }
    void ApplySection(const LogSection& section, bool global) override;

    // Replaces the destination of the entries (tests); the default is os::reportEvent.
    void SetReporter(Reporter reporter) { reporter_ = std::move(reporter); }

private:
    TPropertyViewWriter properties_;
    Reporter reporter_;
};

} // namespace kv
