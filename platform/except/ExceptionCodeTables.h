#pragma once
// The maps of the exception driver from what a failure carries to the platform's message codes:
// exception class names, OLE and ADO error codes, I/O error numbers and SQL Server message texts.
// Plain data in ExceptionCodeTables.cpp; the lookups answer 0 for what no table holds.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kv::except_tables {

struct NameCode {
    std::string_view name;   // upper case
    std::int32_t code;
};
struct NumberCode {
    std::uint32_t number;
    std::int32_t code;
};
struct TextCode {
    std::string_view text;
    std::int32_t code;
};

// By exact upper-case class name; 0 for a class no row names.
std::int32_t ClassNameCode(std::string_view upperName);
// EInOutError by its error number (any other number: 3).
std::int32_t InOutErrorCode(int number);
// EOleException by its error code, for the codes that are not SQL Server's (any other: 62).
std::int32_t OleExceptionCode(std::uint32_t hresult);
// EOleSysError by its error code (any other: 61).
std::int32_t OleSysErrorCode(std::uint32_t hresult);
// The error codes whose SQL Server messages are looked at (SQLServerErrorCode).
bool IsSqlServerMessageCode(std::uint32_t hresult);

// SQL Server's messages, first match wins, each tested ignoring case.
std::span<const TextCode> IntegrityTexts();   // codes 0x80040E14 and 0x80040E2F
std::span<const TextCode> ConversionTexts();  // code 0x80040E07
std::span<const TextCode> GeneralTexts();     // code 0x80004005

} // namespace kv::except_tables
