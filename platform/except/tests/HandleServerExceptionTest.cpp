// The central routine: the entry line, the result, and what its own failure becomes.

#include "platform/except/HandleServerException.h"
#include "platform/except/tests/DriverTestSupport.h"
#include "platform/log/TLogFile.h"
#include "runtime/delphi/Delphi.h"

namespace kv::excepttest {
namespace {

class CentralRoutine : public DriverTest {
protected:
    // Host mode is turned off after each test so later tests run without it, even when this one
    // stops early.
    ~CentralRoutine() override { SetServerHostMode(false); }

    // Each of the six values is padded to 20 characters, in the order key, process, component,
    // user, company, terminal.
    static std::string entryLine(const std::string& key)
    {
        return Format("LLave: %-20s - Proceso: %-20s - Componente: %-20s - Usuario: %-20s - Empresa: %-20s - "
                      "Terminal: %-20s - ",
                      {key, "Grabar", "Clientes", "ana", "ACME", "PC1"});
    }
};

// With the process log off, the entry line goes to the component's own "Clientes.log" under
// #FALLA. The comparison starts at the tag and ignores what precedes it, and the line ends with
// the class and the exception's message.
TEST_F(CentralRoutine, WritesTheEntryLineToTheComponentsLogAndAnswersTheResult)
{
    EConvertError e("'x' is not a valid integer value");
    Variant vresult;
    HandleServerException(kKey, "ana", "ACME", "PC1", "Clientes", "Grabar", e, false, true, true, true, vresult);
    auto r = resultOf(vresult);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ErrorCode, 17);
    EXPECT_EQ(r->Message, "Un valor no pudo convertirse al tipo requerido.");
    EXPECT_EQ(lastLogLine("Clientes.log").substr(lastLogLine("Clientes.log").find(" | #FALLA | ")),
              " | #FALLA | " + entryLine(kKey) + "(Excepción: EConvertError - 'x' is not a valid integer value)");
    EXPECT_EQ(registrar.calls.size(), 1u);
}

// Both an empty key and "NOHAYLLAVE" are logged as "NOHAYLLAVE", even with a type 0 server listed.
// The answer is the generic code 1000 with the exception's own message, and nothing is registered.
TEST_F(CentralRoutine, WithoutAKeyOnlyLogsAndAnswersTheGenericResult)
{
    sysinfo.set("servers 0", std::string(kKey) + "\r\n");
    EConvertError e("malo");
    for (const std::string key : {"", "NOHAYLLAVE"}) {
        Variant vresult;
        HandleServerException(key, "ana", "ACME", "PC1", "Clientes", "Grabar", e, true, true, true, true, vresult);
        auto r = resultOf(vresult);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ErrorCode, 1000);
        EXPECT_EQ(r->NativeMessage, "malo");
        EXPECT_TRUE(lastLogLine(kProcessLog).ends_with(entryLine("NOHAYLLAVE") + "(Excepción: EConvertError - malo)"));
    }
    EXPECT_TRUE(registrar.calls.empty());
}

// Unlike the driver's fixed result, this one keeps the caller's component and method. Its message
// embeds the original code (0) and message, and the logging failure becomes the native message.
TEST_F(CentralRoutine, AFailureOfItsOwnBecomesTheFixedResult)
{
    // In the server host a thread without its logger cannot log: the routine itself fails.
    SetServerHostMode(true);
    EConvertError e("malo");
    Variant vresult;
    HandleServerException(kKey, "ana", "ACME", "PC1", "Clientes", "Grabar", e, true, true, true, true, vresult);
    auto r = resultOf(vresult);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Message, "Error en la creación de la excepción. #13#10 Mensaje original: Código (0) - malo.");
    EXPECT_EQ(r->NativeMessage, "LogFile. La variable LogFileCOMPlus debe ser creada!!");
    EXPECT_EQ(r->ErrorCode, 1000);
    EXPECT_EQ(r->ErrorType, 16);
    EXPECT_EQ(r->EventType, 'T');
    EXPECT_EQ(r->Component, "Clientes");
    EXPECT_EQ(r->Method, "Grabar");
}

// The exception_ptr form also converts standard exceptions and non-exceptions. bad_alloc gets code
// 1, a runtime_error keeps its what() with code 0, and a thrown int becomes "Excepción
// desconocida".
TEST_F(CentralRoutine, AnythingCaughtIsConverted)
{
    struct Case {
        std::exception_ptr error;
        std::int32_t code;
        const char* native;
    };
    for (const auto& c : std::vector<Case>{{std::make_exception_ptr(EConvertError("conv")), 17, "conv"},
                                           {std::make_exception_ptr(std::bad_alloc()), 1, "std::bad_alloc"},
                                           {std::make_exception_ptr(std::runtime_error("otro")), 0, "otro"},
                                           {std::make_exception_ptr(42), 0, "Excepción desconocida"}}) {
        Variant vresult;
        HandleServerException(kKey, "ana", "ACME", "PC1", "Clientes", "Grabar", c.error, false, true, true, true,
                              vresult);
        auto r = resultOf(vresult);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ErrorCode, c.code) << c.native;
        EXPECT_EQ(r->NativeMessage, c.native);
    }
}

} // namespace
} // namespace kv::excepttest
