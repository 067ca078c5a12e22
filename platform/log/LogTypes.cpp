// The tag and level bit of every log kind, in the order of TLogType.

#include "platform/log/TLogType.h"

namespace kv {

namespace {

struct LogTypeInfo {
    std::string_view tag;
    int bit;
};

constexpr LogTypeInfo logTypes[LogTypeCount] = {
    {"FORZADO", 0},     // ltForced
    {"#FALLA", 1},      // ltError
    {"#EXCEP", 1},      // ltFail
    {"INICIO", 2},      // ltStart
    {"SALIDA", 2},      // ltDown
    {"T_AUDI", 4},      // ltAudit
    {"T_MNSJ", 8},      // ltMsg
    {"TCP/IP", 16},     // ltTCPIP
    {"T_TECH", 32},     // ltTech
    {"T_TIME", 64},     // ltTime
    {"E_TERM", 128},    // ltTermLogIn
    {"E_APLC", 256},    // ltAppIn
    {"E_USUA", 512},    // ltUserLogin
    {"E_EMPR", 1024},   // ltCoLogin
    {"S_EMPR", 1024},   // ltCoLogOff
    {"S_USUA", 512},    // ltUserLogOff
    {"S_APLC", 256},    // ltAppOff
    {"S_TERM", 128},    // ltTermLogOff
    {"", 2048},         // ltEventViewer
};

} // namespace

bool IsLogType(int kind)
{
    return kind >= 0 && kind < LogTypeCount;
}

std::string_view LogTypeTag(TLogType kind)
{
    return IsLogType(kind) ? logTypes[kind].tag : std::string_view{};
}

int LogTypeBit(TLogType kind)
{
    return IsLogType(kind) ? logTypes[kind].bit : 0;
}

} // namespace kv
