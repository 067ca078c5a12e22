/*
 * Turns a log message into an event-log entry "tag | message", with the user appended when asked,
 * and hands it to a reporter that can be replaced and by default is os::reportEvent.
 */
#include "platform/log/TViewWriter.h"

#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

namespace kv {

TViewWriter::TViewWriter(std::string source)
    : properties_(std::move(source)),
      reporter_([](std::string_view source, os::EventType type, std::string_view message) {
          return os::reportEvent(source, type, message);
      })
{
}

bool TViewWriter::Write(TLogType kind, std::string_view text)
{
    try {
        // A message that is blank after trimming reaches no reporter and counts as not written.
        if (text::trim(text).empty())
            return false;
        std::string entry(LogTypeTag(kind));
        entry += " | ";
        entry += text::singleLine(text);   // caller text must not forge entries of its own
        if (properties_.OSCurrentUser()) {
            entry += " | ";
            entry += userName();
        }
        // Only ltError and ltFail become error events; every other kind, ltForced included, is
        // information.
        auto type = kind == ltError || kind == ltFail ? os::EventType::Error : os::EventType::Information;
        return reporter_(properties_.Source(), type, entry);
    } catch (...) {
        return false;
    }
}

void TViewWriter::ApplySection(const LogSection& section, bool global)
{
    auto take = [&](std::string_view key) { return section.valueToApply(key, global); };
    if (auto value = take("Visor_Sucesos_Nivel"))
        properties_.SetLevel(StrToIntDef(*value, 2048));
    if (auto value = take("Visor_Sucesos_Mostrar_Usuario"))
        properties_.SetOSCurrentUser(*value == "1");
}

} // namespace kv
