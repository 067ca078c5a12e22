#pragma once
// The log-on server's 72 methods as data: for each, how many 4-byte argument words its signature
// takes, how many arguments a dispatch call of it carries, what it answers, and whether the wrapper
// carries it out itself (the five data operations) or hands it on to the log-on server.
//
// Words and arguments: every argument is one word, except an OleVariant passed by value, which
// takes four. A dispatch call carries one variant per argument, so a method's argument count is
// its words less three for each OleVariant by value. Only the five own data operations pass
// OleVariants by value (Apply's Delta, GetDataPageEx's P4 and P5, Execute's Params); every other
// method takes one argument per word. The value a method answers through its final output
// argument is the call's result and is not counted.

#include "runtime/com/IDispatchObj.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kv::logon {

enum class LogOnResult : std::uint8_t {
    None,
    Boolean,       // 16-bit
    Text,          // wide text
    Integer,       // a 4-byte value
    Object,        // an object interface
    Variant,       // OleVariant
    ProductInfo,   // three wide texts
};

struct LogOnMethod {
    std::int32_t number;       // the dispatch id, from 1
    std::uint8_t words;        // 4-byte argument words of the signature
    std::uint8_t arguments;    // variants of a dispatch call
    LogOnResult result;
    bool own;                  // carried out by the wrapper, never handed on
    std::string_view name;     // empty for the methods no caller of ours names
};

inline constexpr std::size_t kLogOnMethodCount = 72;

const std::array<LogOnMethod, kLogOnMethodCount>& LogOnMethods();
// The row of method `number`; nullptr outside 1..72.
const LogOnMethod* FindLogOnMethod(DispId number) noexcept;
// The number of the method called `name` (ignoring ASCII case); DISPID_UNKNOWN when none is.
DispId LogOnMethodNumber(std::string_view name) noexcept;

} // namespace kv::logon
