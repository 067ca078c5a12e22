#pragma once
// The kinds of log message. Each kind has a tag shown on its line and a level bit; a writer writes
// a kind when its level holds the kind's bit. ltForced has no bit and so passes every writer.

#include <string_view>

namespace kv {

enum TLogType : int {
    ltForced,
    ltError,
    ltFail,
    ltStart,        // opens an indentation step
    ltDown,         // closes it
    ltAudit,
    ltMsg,
    ltTCPIP,
    ltTech,
    ltTime,
    ltTermLogIn,
    ltAppIn,
    ltUserLogin,
    ltCoLogin,
    ltCoLogOff,
    ltUserLogOff,
    ltAppOff,
    ltTermLogOff,
    ltEventViewer,
};

inline constexpr int LogTypeCount = 19;

bool IsLogType(int kind);
// Both answer the empty tag and bit 0 for a value outside the enumeration; callers check IsLogType.
std::string_view LogTypeTag(TLogType kind);
int LogTypeBit(TLogType kind);

} // namespace kv
