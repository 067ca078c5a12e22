// The wrapper hands every method but the five data operations to the log-on server unchanged,
// checks each call against the method table first, and signs off once.

#include "platform/logon/LogOnMethods.h"
#include "platform/logon/TLogOnWrapper.h"
#include "platform/logon/tests/PublishedLogOnMethods.h"
#include "platform/logon/tests/ScriptedDispatch.h"
#include "runtime/core/Exceptions.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

namespace kv::logon {
namespace {

using testing::scripted;
using testing::ScriptedDispatch;

// Arguments in natural order as a dispatch call carries them (the wire's order: last first).
std::vector<Variant> wire(std::vector<Variant> natural) { return {natural.rbegin(), natural.rend()}; }

class WrapperHandOn : public ::testing::Test {
protected:
    testfs::TempFolder root;   // the wrapper's log lands here
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    std::shared_ptr<ScriptedDispatch> inner = scripted("TalvoCli.LogOn");

    void SetUp() override { inner->answer(method::LogOff, Variant()); }
};

// Each kind of result comes back as the server gave it, the arguments reach it unchanged (the
// same number, invoke kind and values), and a by-reference output lands in the caller's storage.
TEST_F(WrapperHandOn, EveryKindOfMethodReachesTheServerUnchanged)
{
    const auto user = scripted("User");
    struct Case { DispId id; std::vector<Variant> args; Variant answer; };
    const std::vector<Case> cases{
        {method::ChangeCompany, {Variant(7), Variant()}, Variant(true)},
        {method::GetProgramVersion, {Variant("ventas.exe")}, Variant("8.2.1")},
        {method::GetLogOnStatus, {}, Variant(std::int32_t{4})},
        {method::GetUser, {}, Variant::dispatch(user)},
        {16, {Variant(3.5)}, VarArrayOf({Variant(1), Variant("dos")})},
        {method::ProductInfo, {}, VarArrayOf({Variant("a"), Variant("b"), Variant("c")})},
        {method::WriteLogLine, {Variant("línea")}, Variant()},
        {69, {Variant(1), Variant("x"), Variant(true)}, Variant(false)},
    };
    TLogOnWrapper wrapper(inner);
    for (const Case& c : cases) {
        inner->answer(c.id, c.answer);
        auto args = wire(c.args);
        Variant result;
        ExcepInfo excep;
        ASSERT_EQ(wrapper.Invoke(c.id, DISPATCH_METHOD, args, &result, &excep), S_OK) << c.id;
        EXPECT_EQ(result, c.answer) << c.id;
        const auto seen = inner->calls().back();
        EXPECT_EQ(seen.id, c.id);
        EXPECT_EQ(seen.kind, DISPATCH_METHOD);
        EXPECT_EQ(seen.args.size(), c.args.size());
        for (std::size_t i = 0; i < c.args.size() && i < seen.args.size(); ++i)
            EXPECT_EQ(seen.args[i], c.args[i]) << c.id << " argument " << i;
    }
}

TEST_F(WrapperHandOn, ByReferenceOutputsReachTheCaller)
{
    inner->on(method::LogOn, [](const DispatchArgs& args) {
        args.setOut(9, Variant("Bienvenido " + args.get<std::string>(2)));
        return Variant(true);
    });
    TLogOnWrapper wrapper(inner);
    Variant message;
    auto args = wire({Variant("INST"), Variant(false), Variant("ana"), Variant("clave"), Variant("01"),
                      Variant("Ventas"), Variant(0), Variant(0), Variant(0), Variant::reference(message)});
    Variant result;
    ASSERT_EQ(wrapper.Invoke(method::LogOn, DISPATCH_METHOD, args, &result, nullptr), S_OK);
    EXPECT_EQ(result, Variant(true));
    EXPECT_EQ(message, Variant("Bienvenido ana"));
    EXPECT_TRUE(inner->calls().back().byRef[9]);
}

// The server's failure code comes back as it is, with its text.
TEST_F(WrapperHandOn, FailuresComeBackAsTheServerGaveThem)
{
    inner->on(method::GetServerName, [](const DispatchArgs&) -> Variant { throw EOleSysError("Sin servidor", 1); });
    TLogOnWrapper wrapper(inner);
    ExcepInfo excep;
    EXPECT_EQ(wrapper.Invoke(method::GetServerName, DISPATCH_METHOD, {}, nullptr, &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.description, "Sin servidor");
    EXPECT_EQ(excep.source, "TalvoCli.LogOn");

    // A method the server does not answer: its own code, not one of the wrapper's.
    EXPECT_EQ(wrapper.Invoke(64, DISPATCH_METHOD, {}, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(inner->count(64), 1);
}

// Numbers outside 1..72 and wrong argument counts never reach the server.
TEST_F(WrapperHandOn, BadNumbersAndCountsAreRefused)
{
    struct Case { DispId id; std::size_t count; HResult code; };
    TLogOnWrapper wrapper(inner);
    for (auto c : {Case{0, 0, DISP_E_MEMBERNOTFOUND}, Case{-1, 0, DISP_E_MEMBERNOTFOUND},
                   Case{73, 0, DISP_E_MEMBERNOTFOUND}, Case{100000, 2, DISP_E_MEMBERNOTFOUND},
                   Case{method::LogOn, 9, DISP_E_BADPARAMCOUNT}, Case{method::LogOff, 1, DISP_E_BADPARAMCOUNT},
                   Case{method::Apply, 7, DISP_E_BADPARAMCOUNT}, Case{method::GetDataPageEx, 12, DISP_E_BADPARAMCOUNT},
                   Case{method::Execute, 6, DISP_E_BADPARAMCOUNT}, Case{method::GetData, 0, DISP_E_BADPARAMCOUNT}}) {
        std::vector<Variant> args(c.count, Variant(1));
        Variant result("untouched");
        EXPECT_EQ(wrapper.Invoke(c.id, DISPATCH_METHOD, args, &result, nullptr), c.code) << c.id << "/" << c.count;
        EXPECT_EQ(result, Variant("untouched"));
    }
    EXPECT_TRUE(inner->calls().empty());
}

// Every method of the interface: a handed-on one reaches the server under its own number with
// its own count of arguments and its answer comes back; one argument more or fewer never reaches
// the server. The five own data operations never reach it under their numbers, whatever the count.
TEST_F(WrapperHandOn, EveryPublishedMethodIsHandedOnOrKeptByItsCount)
{
    TLogOnWrapper wrapper(inner);
    for (const testing::PublishedMethod& m : testing::PublishedLogOnMethods()) {
        SCOPED_TRACE(m.number);
        if (!m.own) {
            inner->answer(m.number, Variant("respuesta " + std::to_string(m.number)));
            std::vector<Variant> args;
            for (int i = 0; i < m.arguments; ++i) args.emplace_back(i);
            Variant result;
            ASSERT_EQ(wrapper.Invoke(m.number, DISPATCH_METHOD, args, &result, nullptr), S_OK);
            EXPECT_EQ(result, Variant("respuesta " + std::to_string(m.number)));
            EXPECT_EQ(inner->calls().back().id, m.number);
            EXPECT_EQ(inner->calls().back().args.size(), static_cast<std::size_t>(m.arguments));
        }
        const std::size_t before = inner->calls().size();
        for (const int count : {m.arguments - 1, m.arguments + 1}) {
            if (count < 0) continue;
            std::vector<Variant> args(static_cast<std::size_t>(count), Variant(0));
            EXPECT_EQ(wrapper.Invoke(m.number, DISPATCH_METHOD, args, nullptr, nullptr), DISP_E_BADPARAMCOUNT)
                << count << " arguments";
        }
        EXPECT_EQ(inner->calls().size(), before);
        if (m.own) {
            EXPECT_EQ(inner->count(m.number), 0);
        }
    }
}

TEST_F(WrapperHandOn, NamesAreTheTablesOwn)
{
    TLogOnWrapper wrapper(inner);
    DispId id = 0;
    EXPECT_EQ(wrapper.GetIDsOfNames("LogOff", id), S_OK);
    EXPECT_EQ(id, method::LogOff);
    EXPECT_EQ(wrapper.GetIDsOfNames("Desconocido", id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

// Close signs off through method 14 once, however often it is called and whether or not the
// wrapper is destroyed afterwards; a wrapper nobody closed signs off when destroyed.
TEST_F(WrapperHandOn, SignsOffOnce)
{
    {
        TLogOnWrapper wrapper(inner);
        wrapper.Close();
        wrapper.Close();
        EXPECT_TRUE(wrapper.Closed());
        ExcepInfo excep;
        EXPECT_EQ(wrapper.Invoke(method::GetServerName, DISPATCH_METHOD, {}, nullptr, &excep), DISP_E_EXCEPTION);
        EXPECT_FALSE(excep.description.empty());
    }
    EXPECT_EQ(inner->ids(), std::vector<DispId>{method::LogOff});

    const auto other = scripted();
    other->answer(method::LogOff, Variant());
    { TLogOnWrapper wrapper(other); }
    EXPECT_EQ(other->ids(), std::vector<DispId>{method::LogOff});
}

// The caller's own LogOff ends the session: Close does not sign off a second time, unless a
// sign-on came after it. A failed LogOff ends nothing.
TEST_F(WrapperHandOn, TheCallersLogOffCountsAsTheSignOff)
{
    struct Case { std::vector<DispId> calls; int signOffs; };
    for (const Case& c : {Case{{method::LogOff}, 1}, Case{{method::LogOff, method::GetLogOnStatus}, 1},
                          Case{{method::LogOff, method::LogOn}, 2}, Case{{method::LogOn}, 1},
                          Case{{method::LogOff, method::Reconnect}, 2}}) {
        const auto server = scripted();
        server->answer(method::LogOff, Variant()).answer(method::LogOn, Variant(true))
            .answer(method::GetLogOnStatus, Variant(0)).answer(method::Reconnect, Variant());
        {
            TLogOnWrapper wrapper(server);
            for (const DispId id : c.calls) {
                std::vector<Variant> args(FindLogOnMethod(id)->arguments, Variant(0));
                ASSERT_EQ(wrapper.Invoke(id, DISPATCH_METHOD, args, nullptr, nullptr), S_OK) << id;
            }
        }
        EXPECT_EQ(server->count(method::LogOff), c.signOffs) << ::testing::PrintToString(c.calls);
    }

    inner->on(method::LogOff, [](const DispatchArgs&) -> Variant { throw EOleSysError("Sesión perdida", 1); });
    {
        TLogOnWrapper wrapper(inner);
        EXPECT_EQ(wrapper.Invoke(method::LogOff, DISPATCH_METHOD, {}, nullptr, nullptr), DISP_E_EXCEPTION);
    }
    EXPECT_EQ(inner->count(method::LogOff), 2);
}

// A failing sign-off raises from Close, is not tried again, and only gets logged when the
// destructor meets it.
TEST_F(WrapperHandOn, AFailingSignOffRaisesFromCloseAndNotFromTheDestructor)
{
    inner->on(method::LogOff, [](const DispatchArgs&) -> Variant { throw EOleSysError("Sesión perdida", 1); });
    {
        TLogOnWrapper wrapper(inner);
        try {
            wrapper.Close();
            ADD_FAILURE() << "nothing raised";
        } catch (const EOleException& e) {
            EXPECT_EQ(e.Message(), "Sesión perdida");
        }
        wrapper.Close();
    }
    EXPECT_EQ(inner->count(method::LogOff), 1);

    const auto other = scripted();
    other->on(method::LogOff, [](const DispatchArgs&) -> Variant { throw EOleSysError("Sesión perdida", 1); });
    EXPECT_NO_THROW({ TLogOnWrapper wrapper(other); });
    EXPECT_EQ(other->count(method::LogOff), 1);
}

} // namespace
} // namespace kv::logon
