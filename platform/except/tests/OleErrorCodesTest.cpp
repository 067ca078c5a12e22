// Every OLE, ADO and COM+ error code the driver knows, with the message code it stands for, and the
// neighbours no row names. A row that answered a neighbouring code would show the user the wrong
// message.

#include "platform/except/TExceptionDriver.h"
#include "platform/except/tests/DriverTestSupport.h"

#include <cstdint>
#include <iomanip>
#include <sstream>

namespace kv::excepttest {
namespace {

struct Row {
    std::uint32_t errorCode;
    std::int32_t code;
};

std::string hex(std::uint32_t value)
{
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

std::int32_t codeOf(const Exception& error)
{
    TExceptionDriver driver(kKey, error);
    std::int32_t code = -1;
    std::string params = "stale";
    driver.ErrorCode(code, params);
    EXPECT_EQ(params, "") << error.Message();   // the messages below quote no name
    return code;
}

class OleErrorCodes : public DriverTest {};

// Not from the SQL Server provider, so its message texts play no part.
TEST_F(OleErrorCodes, EachOleExceptionCodeHasItsMessageCode)
{
    const std::vector<Row> rows = {
        {0x80040E23, 148}, {0x80040E31, 147}, {0x80040E37, 146}, {0x80040E38, 145}, {0x80040E4D, 144},
        {0x80071500, 115}, {0x80071501, 117}, {0x800A0BCD, 143}, {0x800A0CC1, 142}, {0x800A0E7A, 1200},
        {0x800A1002, 124}, {0x800A1003, 109}, {0x800A1004, 110}, {0x800A1005, 112}, {0x800A1006, 111},
        {0x800A1007, 119}, {0x800A1008, 122}, {0x800A1009, 108}, {0x800A1010, 114}, {0x800A1011, 107},
        {0x800A1012, 121}, {0x800A1013, 120}, {0x800A1014, 116}, {0x800A1015, 118}, {0x800A1016, 113},
        {0x800A10FF, 123}, {0xF3329D23, 125},
        // ADO's plain error numbers.
        {3001, 76}, {3021, 77}, {3219, 78}, {3246, 79}, {3251, 80}, {3265, 81}, {3367, 82}, {3420, 83},
        {3421, 84}, {3704, 85}, {3705, 86}, {3706, 87}, {3707, 88}, {3708, 89}, {3709, 90}, {3710, 91},
        {3711, 92}, {3712, 93}, {3713, 94}, {3715, 95}, {3716, 96},
        // Codes whose SQL Server messages would be looked at, from another provider; and neighbours.
        {0x80004005, 62}, {0x80040E07, 62}, {0x80040E14, 62}, {0x80040E2F, 62},
        {0x800A1001, 62}, {0x800A100A, 62}, {0x800A100F, 62}, {0x800A1017, 62}, {0x800A10FE, 62},
        {3000, 62}, {3002, 62}, {3714, 62}, {3717, 62}, {0, 62},
    };
    for (const Row& row : rows) {
        EOleException error("sin nombres", static_cast<std::int32_t>(row.errorCode), "ADODB.Recordset");
        EXPECT_EQ(codeOf(error), row.code) << hex(row.errorCode) << " (" << row.errorCode << ")";
    }
}

TEST_F(OleErrorCodes, EachOleSysErrorCodeHasItsMessageCode)
{
    const std::vector<Row> rows = {
        {0x8004E002, 97},  {0x8004E003, 98},  {0x8004E004, 99},  {0x8004E005, 100}, {0x8004E006, 101},
        {0x8004E007, 102}, {0x8004E00C, 103}, {0x8004E00D, 104}, {0x8004E00E, 105}, {0x8004E00F, 106},
        {0x800706BA, 164}, {8204, 126},       {454412, 126},
        // Neighbours.
        {0x8004E001, 61},  {0x8004E008, 61},  {0x8004E00B, 61},  {0x8004E010, 61},  {0x800706BB, 61},
        {8205, 61},        {454413, 61},
    };
    for (const Row& row : rows) {
        EOleSysError error("sin nombres", static_cast<std::int32_t>(row.errorCode));
        EXPECT_EQ(codeOf(error), row.code) << hex(row.errorCode) << " (" << row.errorCode << ")";
    }
}

} // namespace
} // namespace kv::excepttest
