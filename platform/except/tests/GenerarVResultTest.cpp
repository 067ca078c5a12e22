// The conversion of one exception: the result, where it is recorded, and what a failure of the
// conversion itself becomes.

#include "platform/except/ETalvo.h"
#include "platform/except/ExceptionClasses.h"
#include "platform/except/TExceptionDriver.h"
#include "platform/except/tests/DriverTestSupport.h"
#include "platform/result/PlatformExceptions.h"

namespace kv::excepttest {
namespace {

// Converts e for kKey as user "ana" of "ACME" on terminal "PC1", method "Grabar", component
// "Clientes". The three flags after useProcessLog default to true, so each test turns off only
// what it checks.
class Conversion : public DriverTest {
protected:
    Variant run(const Exception& e, bool useProcessLog, bool t = true, bool l = true, bool s = true)
    {
        Variant vresult;
        TExceptionDriver(kKey, e).GenerarVResult("ana", "ACME", vresult, useProcessLog, t, l, s, "Grabar", "Clientes",
                                                 "PC1");
        return vresult;
    }

    // Every fixed result has the same code 1000, type 16, event 'T', method and component. Only
    // the message and the native message tell the failures apart.
    static void expectFixed(const Variant& vresult, const std::string& message, const std::string& native)
    {
        auto r = resultOf(vresult);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ErrorCode, 1000);
        EXPECT_EQ(r->ErrorType, 16);
        EXPECT_EQ(r->EventType, 'T');
        EXPECT_EQ(r->Message, message);
        EXPECT_EQ(r->NativeMessage, native);
        EXPECT_EQ(r->Method, "GenerarVResult");
        EXPECT_EQ(r->Component, "Plataforma Talvo");
    }
};

// The registrar receives the same fields the result holds, plus the caller's user, company and
// terminal. Code 147 comes from the time-out HRESULT.
TEST_F(Conversion, AnOleErrorBecomesItsCatalogueResultAndIsRegistered)
{
    EOleException e("Timeout expired", static_cast<std::int32_t>(0x80040E31u), "Microsoft OLE DB Provider for SQL Server");
    auto r = resultOf(run(e, false));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ErrorCode, 147);
    EXPECT_EQ(r->Message, "La operación fue cancelada por un bloqueo o por exceder el tiempo de espera. Intente nuevamente.");
    EXPECT_EQ(r->NativeMessage, "Timeout expired");
    EXPECT_EQ(r->Component, "Clientes");
    EXPECT_EQ(r->Method, "Grabar");
    ASSERT_EQ(registrar.calls.size(), 1u);
    const auto& call = registrar.calls[0];
    EXPECT_EQ(call.Key, kKey);
    EXPECT_EQ(call.User, "ana");
    EXPECT_EQ(call.Terminal, "PC1");
    EXPECT_EQ(call.Company, "ACME");
    EXPECT_EQ(call.EventType, "T");
    EXPECT_EQ(call.ErrorType, 16);
    EXPECT_EQ(call.Component, "Clientes");
    EXPECT_EQ(call.Method, "Grabar");
    EXPECT_EQ(call.Message, r->Message);
    EXPECT_EQ(call.NativeMessage, "Timeout expired");
    EXPECT_EQ(call.ErrorCode, 147);
}

// With the first flag off, an event T result is not registered. With the process log on, the
// result is written to proceso.log under the T_MNSJ tag, and nothing is sent to the registrar.
TEST_F(Conversion, TheEventFlagsDecideWhetherAResultIsRecorded)
{
    EConvertError e("'x' is not a valid integer value");
    run(e, false, false, true, true);
    EXPECT_TRUE(registrar.calls.empty()) << "event T without RecordEventT";
    auto r = resultOf(run(e, true, true, false, false));
    EXPECT_TRUE(lastLogLine(kProcessLog)
                    .ends_with(" | T_MNSJ | " + TExceptionDriver::FormatLogLine("PC1", "ana", "ACME", "Clientes", "Grabar",
                                                                              r->Title, r->Message, r->NativeMessage)))
        << lastLogLine(kProcessLog);
    EXPECT_TRUE(registrar.calls.empty()) << "the process log replaces the registration server";
}

// An EInfoVResult gives back the result it wraps unchanged and unregistered. EAbort and
// EExternalException give an empty result. EAutoDestroy gives an empty result and either releases
// its object or calls its callback exactly once.
TEST_F(Conversion, ResultsThatArePassedOnOrYieldNothing)
{
    Variant failed = TVarResult(16, "Otro", "M", 42, "", "de otro nivel", "", "", 0, 0, 'T').ToVResult();
    EInfoVResult info(failed);
    EXPECT_EQ(run(info, false), failed);
    EXPECT_TRUE(registrar.calls.empty());

    EAbort abort("silencio");
    EXPECT_TRUE(run(abort, false).isEmpty());
    EExternalException external("externa");
    EXPECT_TRUE(run(external, false).isEmpty());

    // The exception gets the only reference, so an expired weak_ptr proves the driver released the
    // object during conversion.
    auto object = std::make_shared<int>(7);
    std::weak_ptr<int> watch = object;
    EAutoDestroy plain("x", std::move(object));
    EXPECT_TRUE(run(plain, false).isEmpty());
    EXPECT_TRUE(watch.expired()) << "freed now";
    int posted = 0;
    EAutoDestroy control("x", std::make_shared<int>(1), [&] { ++posted; });
    run(control, false);
    EXPECT_EQ(posted, 1) << "a window control is posted CM_RELEASE";
    EXPECT_TRUE(registrar.calls.empty());
}

// The ETalvo keeps its own code and catalogue message, and its component is the one it was raised
// with, not the caller's "Clientes".
TEST_F(Conversion, AnETalvoKeepsItsOwnResult)
{
    sysinfo.set("servers 0", std::string(kKey) + "\r\n");
    ETalvo e("Traductor", "Traducir", 2007, "Form1");
    auto r = resultOf(run(e, false));
    EXPECT_EQ(r->ErrorCode, 2007);
    EXPECT_EQ(r->Message, "No fue posible traducir el componente Form1.");
    EXPECT_EQ(r->Component, "Traductor") << "the component it was raised with";
}

// Three registration failures, each giving the fixed result. A failing HRESULT gives "OLE error
// 80004005". A successful call whose answer holds a result passes on that result's native message.
// No registrar class at all gives "Class not registered".
TEST_F(Conversion, AFailedRegistrationBecomesTheFixedResult)
{
    EConvertError e("x");
    registrar.hresult = static_cast<std::int32_t>(0x80004005u);
    expectFixed(run(e, false), "Falló la registración de la Excepción", "OLE error 80004005");

    registrar.hresult = 0;
    registrar.answer = TVarResult(16, "Reg", "M", 5, "", "Error", "registro lleno", "", 0, 0, 'T').ToVResult();
    expectFixed(run(e, false), "Falló la registración de la Excepción", "registro lleno");

    // This scope replaces the fake's registrar class for the rest of the test.
    ScopedExceptionRegistrarClass none(nullptr);
    expectFixed(run(e, false), "Falló la registración de la Excepción", "Class not registered");
}

// An update conflict reads the third quoted name. With one name, TranslateMessageNames raises
// EListError at index 2. That failure is registered with code 0, or with the process log on it is
// logged under #EXCEP.
TEST_F(Conversion, AFailedConversionIsRecordedAndBecomesTheFixedResult)
{
    // An update conflict whose message names fewer than three objects.
    EOleException e("The UPDATE statement conflicted with 'x'", static_cast<std::int32_t>(0x80040E2Fu),
                    "Microsoft OLE DB Provider for SQL Server");
    expectFixed(run(e, false), "Falló la creación de la Excepción.", "List index out of bounds (2)");
    ASSERT_EQ(registrar.calls.size(), 1u) << "the failure is registered with what the result held";
    EXPECT_EQ(registrar.calls[0].ErrorCode, 0);

    run(e, true);
    EXPECT_NE(lastLogLine(kProcessLog).find("| #EXCEP | Terminal: PC1"), std::string::npos) << lastLogLine(kProcessLog);
    EXPECT_NE(lastLogLine(kProcessLog).find("(Excepción: EListError - List index out of bounds (2))"), std::string::npos);

    // Here the label lookup for the foreign key throws, and registering that failure fails too.
    // The expected message ends with a period, unlike the one checked for a plain failed
    // registration.
    labels.fail = true;
    registrar.hresult = static_cast<std::int32_t>(0x80004005u);
    EOleException fk("The INSERT statement conflicted with \"FK\" \"D\" \"dbo.T\"", static_cast<std::int32_t>(0x80040E2Fu),
                     "Microsoft OLE DB Provider for SQL Server");
    expectFixed(run(fk, false), "Falló la registración de la Excepción.", "OLE error 80004005");
}

} // namespace
} // namespace kv::excepttest
