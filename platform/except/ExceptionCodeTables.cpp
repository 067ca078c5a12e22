/*
 * Holds the exception driver's code tables as constant arrays and answers lookups by linear scan,
 * where the first matching row wins. Class names, I/O numbers, OLE codes and OLE system codes each
 * have a lookup with its own fallback code. The SQL Server message texts are handed out whole as
 * spans, so the driver can test them in its own order.
 */
#include "platform/except/ExceptionCodeTables.h"


namespace kv::except_tables {

namespace {

// ClassNameCode matches this against the upper-cased class name exactly, so "EOLEEXCEPTION" gives
// 62, while a subclass with another name gets its own row or 0.
constexpr NameCode kClassNames[] = {
    {"EOUTOFMEMORY", 1},
    {"EOUTOFRESOURCES", 2},
    {"EINOUTERROR", 3},
    {"ECOMPONENTERROR", 4},
    {"EINTERROR", 5},
    {"EDIVBYZERO", 6},
    {"ERANGEERROR", 7},
    {"EDYNARRAYRANGEERROR", 8},
    {"EINTOVERFLOW", 9},
    {"EMATHERROR", 10},
    {"EINVALIDOP", 176},
    {"EZERODIVIDE", 12},
    {"EOVERFLOW", 13},
    {"EUNDERFLOW", 14},
    {"EINVALIDPOINTER", 15},
    {"EINVALIDCAST", 16},
    {"ECONVERTERROR", 17},
    {"EACCESSVIOLATION", 18},
    {"EPRIVILEGE", 19},
    {"ESTACKOVERFLOW", 20},
    {"ECONTROLC", 21},
    {"EVARIANTERROR", 22},
    {"EPROPREADONLY", 23},
    {"EPROPWRITEONLY", 24},
    {"EEXTERNALEXCEPTION", 25},
    {"EASSERTIONFAILED", 26},
    {"EABSTRACTERROR", 27},
    {"EINTFCASTERROR", 28},
    {"EINVALIDCONTAINER", 29},
    {"EINVALIDINSERT", 30},
    {"EPACKAGEERROR", 31},
    {"EWIN32ERROR", 32},
    {"ESTREAMERROR", 33},
    {"EFCREATEERROR", 34},
    {"EFOPENERROR", 35},
    {"EFILERERROR", 36},
    {"EREADERROR", 37},
    {"EWRITEERROR", 38},
    {"ECLASSNOTFOUND", 39},
    {"EMETHODNOTFOUND", 40},
    {"EINVALIDIMAGE", 41},
    {"ERESNOTFOUND", 42},
    {"ELISTERROR", 43},
    {"EBITSERROR", 44},
    {"ESTRINGLISTERROR", 45},
    {"EPARSERERROR", 46},
    {"EINVALIDOPERATION", 47},
    {"ETHREAD", 48},
    {"EINVALIDGRAPHICOPERATION", 50},
    {"EPRINTER", 51},
    {"EMENUERROR", 52},
    {"EDBEDITERROR", 53},
    {"ENORESULTSET", 54},
    {"ETREEVIEWERROR", 55},
    {"EDATETIMEERROR", 56},
    {"EREGISTRYEXCEPTION", 57},
    {"EPROPERTYERROR", 58},
    {"EINVALIDGRIDOPERATION", 59},
    {"EOLEERROR", 60},
    {"EOLESYSERROR", 61},
    {"EOLEEXCEPTION", 62},
    {"EOLECTRLERROR", 63},
    {"EINVALIDARGUMENT", 64},
    {"EDSWRITER", 72},
    {"ESOCKETERROR", 73},
    {"ESOCKETCONNECTIONERROR", 74},
    {"EINTERPRETERERROR", 75},
    {"EUPDATEERROR", 128},
    {"EOLEREGISTRATIONERROR", 129},
    {"EPROPERTYCONVERTERROR", 130},
    {"ESAFECALLEXCEPTION", 131},
};

// For example, InOutErrorCode(101) gives 70, and 7, which no row holds, gives 3.
constexpr NumberCode kInOutErrors[] = {
    {2, 65}, {3, 66}, {4, 67}, {5, 68}, {100, 69}, {101, 70}, {106, 71},
};

// For these codes the driver reads the SQL Server message text instead of looking the code up in
// kOleExceptions.
constexpr std::uint32_t kSqlServerMessageCodes[] = {0x80004005u, 0x80040E07u, 0x80040E14u, 0x80040E2Fu};

// OLE codes and small plain numbers share one table because the lookup compares only the unsigned
// number; e.g. OleExceptionCode(3021) gives 77 and OleExceptionCode(0x800A1009) gives 108.
constexpr NumberCode kOleExceptions[] = {
    {0x80040E23u, 148},
    {0x80040E31u, 147},
    {0x80040E37u, 146},
    {0x80040E38u, 145},
    {0x80040E4Du, 144},
    {0x80071500u, 115},
    {0x80071501u, 117},
    {0x800A0BCDu, 143},
    {0x800A0CC1u, 142},
    {0x800A0E7Au, 1200},
    {0x800A1002u, 124},
    {0x800A1003u, 109},
    {0x800A1004u, 110},
    {0x800A1005u, 112},
    {0x800A1006u, 111},
    {0x800A1007u, 119},
    {0x800A1008u, 122},
    {0x800A1009u, 108},
    {0x800A1010u, 114},
    {0x800A1011u, 107},
    {0x800A1012u, 121},
    {0x800A1013u, 120},
    {0x800A1014u, 116},
    {0x800A1015u, 118},
    {0x800A1016u, 113},
    {0x800A10FFu, 123},
    {0xF3329D23u, 125},
    // ADO's own error numbers, as plain numbers.
    {3001, 76},
    {3021, 77},
    {3219, 78},
    {3246, 79},
    {3251, 80},
    {3265, 81},
    {3367, 82},
    {3420, 83},
    {3421, 84},
    {3704, 85},
    {3705, 86},
    {3706, 87},
    {3707, 88},
    {3708, 89},
    {3709, 90},
    {3710, 91},
    {3711, 92},
    {3712, 93},
    {3713, 94},
    {3715, 95},
    {3716, 96},
};

// Two numbers, 8204 and 454412, share code 126, and OleSysErrorCode answers 61 for any code not
// listed here.
constexpr NumberCode kOleSysErrors[] = {
    {0x8004E002u, 97},
    {0x8004E003u, 98},
    {0x8004E004u, 99},
    {0x8004E005u, 100},
    {0x8004E006u, 101},
    {0x8004E007u, 102},
    {0x8004E00Cu, 103},
    {0x8004E00Du, 104},
    {0x8004E00Eu, 105},
    {0x8004E00Fu, 106},
    {0x800706BAu, 164},
    {8204, 126},
    {454412, 126},
};

// These are tested in this order, ignoring case, and the first text found inside the message wins,
// so order matters when one message holds two of them.
constexpr TextCode kIntegrityTexts[] = {
    {"Cannot insert the value NULL into column", 149},
    {"Cannot insert duplicate key row in object", 150},
    {"Incorrect syntax near ", 151},
    {"Distributed transaction completed", 152},
    {"A column insert or update conflicts with a rule imposed by a previous CREATE RULE statement", 153},
    {"Invalid column name", 154},
    {"UPDATE statement conflicted", 155},
    {"INSERT statement conflicted", 156},
    {"DELETE statement conflicted", 157},
    {"Violation of PRIMARY KEY constraint", 158},
    {"Violation of UNIQUE KEY constraint", 161},
};

constexpr TextCode kConversionTexts[] = {
    {"The conversion of a char data type to a datetime data type resulted in an out-of-range datetime value", 1270},
};

// Rows match as parts of the message, not the whole; e.g. a message that begins "Your transaction
// (process ID 52)" gives 1547.
constexpr TextCode kGeneralTexts[] = {
    {"Your transaction (process ID", 1547},
    {"Cannot open database requested in login", 160},
    {"[DBNMPNTW]Specified SQL server not found", 159},
};

// This is the shared scan for NumberCode tables: it answers the code of the first row whose number
// equals `number`, or nothing when no row does, so each caller picks its own fallback.
template <class Table>
std::optional<std::int32_t> find(const Table& table, std::uint32_t number)
{
    for (const auto& row : table)
        if (row.number == number)
            return row.code;
    return std::nullopt;
}

} // namespace

std::int32_t ClassNameCode(std::string_view upperName)
{
    for (const auto& row : kClassNames)
        if (row.name == upperName)
            return row.code;
    return 0;
}

std::int32_t InOutErrorCode(int number)
{
    // A negative number is answered 3 without a lookup; any other number is looked up, and a
    // number no row holds also gives 3.
    return number < 0 ? 3 : find(kInOutErrors, static_cast<std::uint32_t>(number)).value_or(3);
}

std::int32_t OleExceptionCode(std::uint32_t hresult)
{
    return find(kOleExceptions, hresult).value_or(62);
}

std::int32_t OleSysErrorCode(std::uint32_t hresult) { return find(kOleSysErrors, hresult).value_or(61); }

// This is a membership test over the four codes; the driver uses it to choose between reading the
// message text and calling OleExceptionCode.
bool IsSqlServerMessageCode(std::uint32_t hresult)
{
    for (auto code : kSqlServerMessageCodes)
        if (code == hresult)
            return true;
    return false;
}

// The arrays are handed out as spans over static storage, so the views stay valid for the life of
// the program.
std::span<const TextCode> IntegrityTexts() { return kIntegrityTexts; }
std::span<const TextCode> ConversionTexts() { return kConversionTexts; }
std::span<const TextCode> GeneralTexts() { return kGeneralTexts; }

} // namespace kv::except_tables
