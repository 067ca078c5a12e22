/*
 * Holds the 72 method rows as a constexpr array and answers lookups by number and by name. Two
 * helpers build the rows. on makes methods handed on to the server, with arguments equal to words.
 * own makes the wrapper's data operations, with a Variant result and an argument count given
 * separately. A compile-time check keeps each row at index number less one, so FindLogOnMethod
 * indexes directly. LogOnMethodNumber scans every row, since the names are not sorted and many are
 * empty.
 */
#include "platform/logon/LogOnMethodTable.h"

#include "platform/logon/LogOnMethods.h"

namespace kv::logon {

namespace {

using R = LogOnResult;

// Arguments equal words here because no handed-on method passes an OleVariant by value. An unnamed
// row keeps an empty name, which LogOnMethodNumber never matches.
constexpr LogOnMethod on(std::int32_t number, std::uint8_t words, R result, std::string_view name = {})
{
    return {number, words, words, result, false, name};
}

// An own data operation: `arguments` differs from `words` where OleVariants travel by value.
constexpr LogOnMethod own(std::int32_t number, std::uint8_t words, std::uint8_t arguments, std::string_view name)
{
    // The counts follow the header's rule of three words off per by-value OleVariant. For Apply,
    // Name 1 + Delta 4 + UseCoordinator 1 + Errors 1 gives 7 words, and 7 - 3 gives 4 arguments.
    // For Execute, 6 - 3 gives 3.
    return {number, words, arguments, R::Variant, true, name};
}

// Every number from 1 to 72 must appear once, in order. A row left out makes the array's last
// element a default row numbered 0, and the check below rejects that as well as a misplaced row.
constexpr std::array<LogOnMethod, kLogOnMethodCount> kMethods{{
    on(1, 8, R::Boolean),
    on(method::LogOn, 10, R::Boolean, "LogOn"),
    on(3, 7, R::Boolean),
    on(method::LogOnVariant1, 9, R::Boolean, "LogOnVariant1"),
    on(5, 7, R::Boolean),
    on(method::LogOnVariant2, 9, R::Boolean, "LogOnVariant2"),
    on(7, 5, R::Boolean),
    on(8, 2, R::Boolean),
    on(9, 3, R::Boolean),
    on(10, 4, R::Boolean),
    on(method::ChangeCompany, 2, R::Boolean, "ChangeCompany"),
    on(12, 0, R::Boolean),
    on(method::Reconnect, 0, R::None, "Reconnect"),
    on(method::LogOff, 0, R::None, "LogOff"),
    on(method::WriteLogLine, 1, R::None, "WriteLogLine"),
    on(16, 1, R::Variant),
    on(method::ServerGuidOf, 2, R::Text, "ServerGuidOf"),
    on(method::ServerNameOf, 1, R::Text, "ServerNameOf"),
    on(19, 1, R::None),
    on(method::GetProgramVersion, 1, R::Text, "GetProgramVersion"),
    on(21, 0, R::Boolean),
    // GetData (Request, var Param); Apply (Name, Delta, UseCoordinator, var Errors);
    // GetDataPageEx (Component, var P1, var P2, P3, P4, P5); GetDataPageXML (var Request, var Param);
    own(method::GetData, 2, 2, "GetData"),
    own(method::Apply, 7, 4, "Apply"),
    own(method::GetDataPageEx, 12, 6, "GetDataPageEx"),
    own(method::GetDataPageXML, 2, 2, "GetDataPageXML"),
    on(method::GetInstallationId, 0, R::Text, "GetInstallationId"),
    on(method::GetServerName, 0, R::Text, "GetServerName"),
    on(method::GetProgramFolder, 0, R::Text, "GetProgramFolder"),
    on(method::GetClientFolder, 0, R::Text, "GetClientFolder"),
    on(30, 0, R::Integer),
    on(31, 0, R::Integer),
    on(32, 0, R::Integer),
    on(33, 0, R::Text),
    on(34, 0, R::Integer),
    on(35, 0, R::Integer),
    on(method::GetLogOnStatusText, 0, R::Text, "GetLogOnStatusText"),
    on(method::GetLogOnStatus, 0, R::Integer, "GetLogOnStatus"),
    on(38, 0, R::Integer),
    on(method::GetUser, 0, R::Object, "GetUser"),
    on(40, 0, R::Variant),
    on(41, 0, R::Variant),
    on(42, 0, R::Integer),
    on(method::GetErrorInfo, 0, R::Object, "GetErrorInfo"),
    on(44, 0, R::Text),
    on(method::ConnectionType, 0, R::Integer, "ConnectionType"),
    on(method::InternetTimeOut, 0, R::Integer, "InternetTimeOut"),
    on(47, 0, R::Text),
    on(48, 0, R::Integer),
    on(49, 0, R::Integer),
    on(50, 0, R::Text),
    on(51, 0, R::Integer),
    on(52, 0, R::Integer),
    on(53, 0, R::Integer),
    on(54, 0, R::Integer),
    on(55, 0, R::Text),
    on(56, 0, R::Integer),
    on(method::CurrentData, 0, R::Object, "CurrentData"),
    on(58, 0, R::Variant),
    on(method::GetPlatformVersion, 0, R::Text, "GetPlatformVersion"),
    on(60, 0, R::Variant),
    on(61, 1, R::Variant),
    on(62, 0, R::Variant),
    // Execute (Process, Params, var OwnerData).
    own(method::Execute, 6, 3, "Execute"),
    on(64, 0, R::Integer),
    on(method::GetCompany, 0, R::Object, "GetCompany"),
    on(method::GetSession, 0, R::Object, "GetSession"),
    on(67, 4, R::Boolean),
    on(method::ProductInfo, 0, R::ProductInfo, "ProductInfo"),
    on(69, 3, R::Boolean),   // its third argument a 16-bit Boolean
    on(method::Port, 0, R::Integer, "Port"),
    on(71, 0, R::Integer),
    on(72, 0, R::Integer),
}};

// The rows are in order, numbered from 1: a row's index is its number less one.
constexpr bool numberedInOrder()
{
    for (std::size_t i = 0; i < kMethods.size(); ++i)
        if (kMethods[i].number != static_cast<std::int32_t>(i + 1)) return false;
    return true;
}
// Fails the build instead of letting FindLogOnMethod return the wrong row.
static_assert(numberedInOrder());

// Only A to Z are lowered, so any other byte, such as those of a UTF-8 name, must match exactly.
// Texts of different lengths fail before any byte is compared.
bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

const std::array<LogOnMethod, kLogOnMethodCount>& LogOnMethods() { return kMethods; }

const LogOnMethod* FindLogOnMethod(DispId number) noexcept
{
    // Number 1 maps to index 0 and 72 to index 71. Zero, negative ids and anything above 72 return
    // null before the array is read.
    if (number < 1 || number > static_cast<DispId>(kLogOnMethodCount)) return nullptr;
    return &kMethods[static_cast<std::size_t>(number - 1)];
}

DispId LogOnMethodNumber(std::string_view name) noexcept
{
    // An empty name is refused first; otherwise it would match the unnamed rows.
    if (name.empty()) return DISPID_UNKNOWN;
    // The first matching row wins. For example, "getuser" returns 39.
    for (const LogOnMethod& row : kMethods)
        if (sameIgnoringAsciiCase(row.name, name)) return row.number;
    return DISPID_UNKNOWN;
}

} // namespace kv::logon
