// ILogOn over a late-bound object: each method goes out by its number with the arguments of
// ILogOn.h in order, outputs by reference, and the method's value comes back as the result.

#include "platform/logon/DispatchLogOn.h"
#include "platform/logon/LogOnMethods.h"
#include "platform/logon/tests/ScriptedDispatch.h"
#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv::logon {
namespace {

using testing::scripted;
using testing::ScriptedDispatch;

// The scripted server records every call with its number, kind, arguments and whether each came by
// reference, so the test can check exactly what DispatchLogOn sent.
TEST(DispatchLogOn, SignOnPassesItsArgumentsInOrderAndReadsTheMessage)
{
    const auto server = scripted();
    // Index 9 is the tenth argument, the only one passed by reference, which DispatchLogOn reads
    // back into the caller's message; the answer false shows the boolean comes from the server's
    // result and not from the message.
    server->on(method::LogOn, [](const DispatchArgs& args) {
        args.setOut(9, Variant("Clave vencida"));
        return Variant(false);
    });
    // LogOnVariant2 takes one argument fewer than LogOn, so its message sits at index 8.
    server->on(method::LogOnVariant2, [](const DispatchArgs& args) {
        args.setOut(8, Variant("Hola"));
        return Variant(true);
    });
    DispatchLogOn logOn(server);
    std::string message;
    EXPECT_FALSE(logOn.LogOn("INST", true, "ana", "clave", "01", "Ventas", 42, 1, 2, message));
    EXPECT_EQ(message, "Clave vencida");
    const auto call = server->calls().back();
    EXPECT_EQ(call.id, method::LogOn);
    // The message slot goes out as an empty Variant, not as the caller's empty string.
    const std::vector<Variant> expected{Variant("INST"), Variant(true), Variant("ana"), Variant("clave"), Variant("01"),
                                        Variant("Ventas"), Variant(42), Variant(1), Variant(2), Variant()};
    EXPECT_EQ(call.args, expected);
    EXPECT_EQ(call.byRef, (std::vector<bool>{false, false, false, false, false, false, false, false, false, true}));

    EXPECT_TRUE(logOn.LogOnVariant2("INST", false, "ana", "clave", "Ventas", 0, 0, 0, message));
    EXPECT_EQ(message, "Hola");
    // Nine arguments, against LogOn's ten.
    EXPECT_EQ(server->calls().back().args.size(), 9u);
}

// Plain questions: the number each goes out by and how its value is read (Null reads as "").
TEST(DispatchLogOn, QuestionsGoOutByTheirNumbers)
{
    const auto server = scripted();
    DispatchLogOn logOn(server);
    // Each `ask` turns its answer into a string, so one table covers both the text questions and
    // the integer status.
    struct Case { DispId id; Variant answer; std::function<std::string()> ask; std::string read; };
    const std::vector<Case> cases{
        {method::GetInstallationId, Variant("INST"), [&] { return logOn.GetInstallationId(); }, "INST"},
        {method::GetServerName, Variant("servidor"), [&] { return logOn.GetServerName(); }, "servidor"},
        {method::GetProgramFolder, Variant("/opt/kovex/bin"), [&] { return logOn.GetProgramFolder(); }, "/opt/kovex/bin"},
        {method::GetClientFolder, Variant::null(), [&] { return logOn.GetClientFolder(); }, ""},
        {method::GetPlatformVersion, Variant("8.2"), [&] { return logOn.GetPlatformVersion(); }, "8.2"},
        {method::GetLogOnStatusText, Variant("Usuario bloqueado"), [&] { return logOn.GetLogOnStatusText(); },
         "Usuario bloqueado"},
        {method::GetLogOnStatus, Variant(std::int16_t{7}), [&] { return std::to_string(logOn.GetLogOnStatus()); }, "7"},
        {method::GetProgramVersion, Variant("1.0.3"), [&] { return logOn.GetProgramVersion("ventas.exe"); }, "1.0.3"},
    };
    for (const Case& c : cases) {
        // Answering the same number again replaces the earlier scripted answer, so each case is
        // independent.
        server->answer(c.id, c.answer);
        EXPECT_EQ(c.ask(), c.read) << c.id;
        EXPECT_EQ(server->calls().back().id, c.id);
        // Questions go out as a method call and a property read together, so a server may expose
        // them either way.
        EXPECT_EQ(server->calls().back().kind, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    }
    // After the loop the last call is GetProgramVersion, whose only argument is the file name
    // asked about.
    EXPECT_EQ(server->calls().back().args, std::vector<Variant>{Variant("ventas.exe")});

    server->answer(method::ChangeCompany, Variant(true)).answer(method::Reconnect, Variant())
        .answer(method::LogOff, Variant()).answer(method::WriteLogLine, Variant());
    // Starting from "previo" shows the output is read back even when the server never set it: the
    // untouched slot reads as "".
    std::string message = "previo";
    EXPECT_TRUE(logOn.ChangeCompany(3, message));
    EXPECT_EQ(message, "");
    logOn.Reconnect();
    logOn.WriteLogLine("una línea");
    logOn.LogOff();
    const auto calls = server->calls();
    // WriteLogLine is second to last because LogOff was sent after it.
    EXPECT_EQ(calls[calls.size() - 2].args, std::vector<Variant>{Variant("una línea")});
    EXPECT_EQ(calls.back().id, method::LogOff);
}

// The server's objects are answered by their own numbers; a server without one answers null.
TEST(DispatchLogOn, TheServersObjectsAnswerByTheirNumbers)
{
    const auto server = scripted();
    const auto user = scripted("User");
    const auto company = scripted("Company");
    const auto session = scripted("Session");
    const auto errors = scripted("ErrorInfo");
    server->answer(method::GetUser, Variant()).answer(method::GetCompany, Variant::dispatch(company))
        .answer(method::GetSession, Variant::dispatch(session)).answer(method::GetErrorInfo, Variant::dispatch(errors));
    DispatchLogOn logOn(server);
    // An empty Variant for an object reads as null rather than as a wrapper around nothing.
    EXPECT_EQ(logOn.GetUser(), nullptr);

    // The answer changes after DispatchLogOn was built; the next GetUser sees it, so the user
    // object is asked for on each call and not kept.
    server->answer(method::GetUser, Variant::dispatch(user));
    user->answer(user_method::UserName, Variant("DOMINIO\\ana")).answer(user_method::PlatformAccount, Variant(true))
        .answer(user_method::EncryptedPassword, Variant("0A1B")).answer(user_method::ChangePassword, Variant(true))
        .answer(user_method::UserCompanies, VarArrayOf({Variant("Empresa"), Variant(1)}));
    const auto signedUser = logOn.GetUser();
    ASSERT_NE(signedUser, nullptr);
    EXPECT_EQ(signedUser->UserName(), "DOMINIO\\ana");
    EXPECT_TRUE(signedUser->PlatformAccount());
    EXPECT_EQ(signedUser->EncryptedPassword(), "0A1B");
    EXPECT_EQ(signedUser->UserCompanies(), VarArrayOf({Variant("Empresa"), Variant(1)}));
    EXPECT_TRUE(signedUser->ChangePassword("vieja", "nueva"));
    EXPECT_EQ(user->calls().back().args, (std::vector<Variant>{Variant("vieja"), Variant("nueva")}));

    company->on(company_method::MenuItems, [](const DispatchArgs& args) {
        args.setOut(2, Variant("sin error"));
        return Variant("menu");
    });
    company->answer(company_method::HelpFileName, Variant("ventas.html"))
        .answer(company_method::CompanyName, Variant("Kovex SA"));
    const auto current = logOn.GetCompany();
    ASSERT_NE(current, nullptr);
    Variant result;
    EXPECT_EQ(current->MenuItems(0, 12, result), Variant("menu"));
    EXPECT_EQ(result, Variant("sin error"));
    // The result slot of MenuItems goes out empty as the third argument and comes back through the
    // reference.
    EXPECT_EQ(company->calls().back().args, (std::vector<Variant>{Variant(0), Variant(12), Variant()}));
    EXPECT_EQ(current->HelpFileName(0, 12), "ventas.html");
    EXPECT_EQ(current->CompanyName(), "Kovex SA");

    session->answer(session_method::CountryCode, Variant("AR")).answer(session_method::SystemKind, Variant("CAVEL"));
    // GetSession is asked twice here, once per question, each time from the server.
    EXPECT_EQ(logOn.GetSession()->CountryCode(), "AR");
    EXPECT_EQ(logOn.GetSession()->SystemKind(), "CAVEL");

    errors->answer(error_info_method::DetailFor, Variant("detalle"));
    EXPECT_EQ(logOn.GetErrorInfo()->DetailFor(-5, "falla"), "detalle");
    EXPECT_EQ(errors->calls().back().args, (std::vector<Variant>{Variant(-5), Variant("falla")}));
}

// A failed call raises the server's error with its text.
TEST(DispatchLogOn, AFailedCallRaisesTheServersError)
{
    const auto server = scripted("TalvoCli.LogOn");
    // The handler's failure reaches the caller as EOleException carrying the server's text and the
    // scripted object's name as its source.
    server->on(method::GetServerName, [](const DispatchArgs&) -> Variant { throw EOleSysError("Sin sesión", 1); });
    DispatchLogOn logOn(server);
    try {
        logOn.GetServerName();
        ADD_FAILURE() << "nothing raised";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message(), "Sin sesión");
        EXPECT_EQ(e.Source(), "TalvoCli.LogOn");
    }
    // A number with no scripted answer fails differently from a throwing handler: EOleSysError
    // instead of EOleException.
    EXPECT_THROW(logOn.GetLogOnStatus(), EOleSysError);   // a number the server does not answer
}

} // namespace
} // namespace kv::logon
