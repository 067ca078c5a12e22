// How the driver picks a failure's message code and the message's parameters.

#include "platform/except/ETalvo.h"
#include "platform/except/ExceptionClasses.h"
#include "platform/except/TExceptionDriver.h"
#include "platform/except/tests/DriverTestSupport.h"
#include "platform/result/PlatformExceptions.h"

#include <functional>

namespace kv::excepttest {
namespace {

// The provider source that the message-based SQL codes depend on: the "other provider" case sends
// the same primary-key text from another source and gets 62.
constexpr const char* kSqlServer = "Microsoft OLE DB Provider for SQL Server";

// Although it derives from EConvertError, EMyConvertError expects 0 where EConvertError gives 17,
// so the code follows the class's own name and not its ancestors. EInvalidGraphic is likewise
// matched only by its name, giving 133 or 49.
KV_EXCEPTION_CLASS(EMyConvertError, EConvertError);
KV_EXCEPTION_CLASS(EInvalidGraphic, Exception);

// make builds a fresh exception for each run. code and params are the expected outputs, and what
// labels a failing case.
struct Case {
    const char* what;
    std::function<std::unique_ptr<Exception>()> make;
    std::int32_t code;
    const char* params;
};

// The arguments are captured by value, so every call of the returned function builds a new
// exception of type E.
template <class E, class... Args>
std::function<std::unique_ptr<Exception>()> make(Args... args)
{
    return [=] { return std::make_unique<E>(args...); };
}

// hr is taken unsigned so that literals like 0x80040E2F fit, then cast to the int32 the exception
// takes.
std::function<std::unique_ptr<Exception>()> ole(std::uint32_t hr, std::string message, std::string source = kSqlServer)
{
    return make<EOleException>(message, static_cast<std::int32_t>(hr), source);
}

class ErrorCodes : public DriverTest {};

TEST_F(ErrorCodes, FollowTheClassTheErrorCodeAndTheProviderMessage)
{
    // These titles feed two cases. The foreign-key insert on "dbo.Paises" gets "Países", and the
    // rule on column 'Codigo' gets the field title in double quotes. "dbo.Ciudades" has no title,
    // so its parameters stay empty.
    labels.datasets["Paises"] = "Países";
    labels.fields["Codigo"] = "Código de país";
    // Parameters come from the quoted names. The not-null case joins both names with "~". An
    // unknown HRESULT passes on its quoted name, so 'denied' gives "denied". A recognized provider
    // message whose text matches nothing gives 62 with no parameters. "deadlock victim" matches
    // for any code and source, but only in lower case.
    const std::vector<Case> cases{
        // SQL Server's messages, only from its provider.
        {"primary key", ole(0x80040E2F, "Violation of PRIMARY KEY constraint 'PK_T'. Cannot insert duplicate key in object 'dbo.T'."), 158, ""},
        {"primary key, other provider", ole(0x80040E2F, "Violation of PRIMARY KEY constraint 'PK_T'.", "Kovex Provider for SQLite"), 62, ""},
        {"unique key", ole(0x80040E14, "violation of unique key constraint 'UQ'. Cannot insert duplicate key in object 'dbo.T'."), 161, ""},
        {"unique index", ole(0x80040E2F, "Cannot insert duplicate key row in object 'dbo.T' with unique index 'IX'."), 150, ""},
        {"foreign key insert", ole(0x80040E2F, "The INSERT statement conflicted with the FOREIGN KEY constraint \"FK\". The conflict occurred in database \"D\", table \"dbo.Paises\", column 'Codigo'."), 156, "Países"},
        {"foreign key delete, no title", ole(0x80040E2F, "The DELETE statement conflicted with the REFERENCE constraint \"FK\". The conflict occurred in database \"D\", table \"dbo.Ciudades\", column 'Pais'."), 157, ""},
        {"rule", ole(0x80040E2F, "A column insert or update conflicts with a rule imposed by a previous CREATE RULE statement. The statement was terminated. The conflict occurred in database 'D', table 'T', column 'Codigo'."), 153, "\"Código de país\""},
        {"not null keeps all names", ole(0x80040E2F, "Cannot insert the value NULL into column 'Nombre', table 'D.dbo.T'; column does not allow nulls. INSERT fails."), 149, "Nombre~D.dbo.T"},
        // No parameters when SQL Server's message code is 0: the code 62 comes from the class name.
        {"nothing known", ole(0x80040E2F, "Something 'x' else"), 62, ""},
        {"datetime", ole(0x80040E07, "The conversion of a char data type to a datetime data type resulted in an out-of-range datetime value."), 1270, ""},
        {"old deadlock", ole(0x80004005, "Your transaction (process ID #52) was deadlocked with another process and has been chosen as the deadlock victim."), 147, ""},
        {"deadlock victim", ole(0x80004005, "Transaction (Process ID 52) was deadlocked on lock resources with another process and has been chosen as the deadlock victim. Rerun the transaction."), 147, ""},
        {"deadlock victim, any code", ole(0x12345678, "chosen as the deadlock victim", "x"), 147, ""},
        {"Deadlock Victim is case-sensitive", ole(0x80004005, "chosen as the Deadlock Victim"), 62, ""},
        {"login", ole(0x80004005, "Cannot open database requested in login 'X'. Login fails."), 160, "X"},
        {"server not found", ole(0x80004005, "[DBNMPNTW]Specified SQL server not found."), 159, ""},
        // Other OLE and ADO codes.
        {"time-out", ole(0x80040E31, "Timeout expired"), 147, ""},
        {"ado 3021", ole(3021, "Either BOF or EOF is True"), 77, ""},
        {"0x800A0E7A", ole(0x800A0E7A, "Provider cannot be found"), 1200, ""},
        {"unknown hresult", ole(0x80070005, "Access is 'denied'"), 62, "denied"},
        {"ole sys error", make<EOleSysError>(std::string("rpc"), static_cast<std::int32_t>(0x800706BAu)), 164, ""},
        {"ole sys 8204", make<EOleSysError>(std::string("array"), std::int32_t(8204)), 126, ""},
        {"ole sys other", make<EOleSysError>(std::string("x"), std::int32_t(1)), 61, ""},
        // By class and message.
        {"in-out 2", make<EInOutError>(std::string("no file"), 2), 65, ""},
        {"in-out other", make<EInOutError>(std::string("?"), 999), 3, ""},
        {"database not valid", make<EDatabaseError>(std::string("'x' is not a valid date")), 132, ""},
        {"database multiple-step", make<EDatabaseError>(std::string("Multiple-step operation generated errors")), 176, ""},
        {"database other", make<EDatabaseError>(std::string("x")), 127, ""},
        {"graphic clipboard", make<EInvalidGraphic>(std::string("Unsupported clipboard format")), 133, ""},
        {"graphic", make<EInvalidGraphic>(std::string("bad")), 49, ""},
        {"engine error", make<EDBEngineError>(std::string("x")), 0, ""},
        {"invalid op", make<EInvalidOp>(std::string("x")), 176, ""},
        {"convert", make<EConvertError>(std::string("x")), 17, ""},
        {"update error by its own name", make<EUpdateError>(std::string("x")), 128, ""},
        {"descendant by its own name", make<EMyConvertError>(std::string("x")), 0, ""},
        {"plain exception", make<Exception>(std::string("x")), 0, ""},
        {"kovex control", make<EKovexControl>(std::int32_t(165), std::string("valor"), std::string("abc~def")), 165, "abc~def"},
    };
    // A fresh exception and driver per case. code and params start as -1 and "stale", so the
    // checks also prove that ErrorCode overwrites both, even with 0 and "".
    for (const auto& c : cases) {
        auto e = c.make();
        TExceptionDriver driver(kKey, *e);
        std::int32_t code = -1;
        std::string params = "stale";
        driver.ErrorCode(code, params);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(params, c.params) << c.what;
    }
    // The first label lookup in the whole list is the dataset lookup from the foreign-key insert.
    // It is asked with the key and the table name as qualified in the message.
    EXPECT_EQ(labels.asked[0], std::string("D ") + kKey + " dbo.Paises");
}

TEST_F(ErrorCodes, ETalvoTakesTheCodeOfItsResult)
{
    // Listing kKey among the type 0 servers gives the ETalvo a catalogue to read its message from.
    sysinfo.set("servers 0", std::string(kKey) + "\r\n");   // "NOHAYLLAVE" resolves to it
    ETalvo e("Conexion", "Conectar", 1135, "Comp");
    TExceptionDriver driver(kKey, e);
    std::int32_t code = 0;
    std::string params;
    driver.ErrorCode(code, params);
    EXPECT_EQ(code, 1135);
    // The text comes from the catalogue in the system folder, with the component name "Comp"
    // filled in.
    EXPECT_EQ(e.Message(), "El componente Comp no tiene un aplicador de cambios asignado.");
}

} // namespace
} // namespace kv::excepttest
