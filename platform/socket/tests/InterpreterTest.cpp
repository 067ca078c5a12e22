#include "platform/socket/BlockValues.h"
#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/tests/Loopback.h"
#include "platform/socket/tests/TestObjects.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace kv::testing;

class Interpreters : public ::testing::Test {
protected:
    RegisteredClasses classes;
    LoopbackPair pair{"Sockets", makeCounter};

    std::shared_ptr<TDataDispatch> create(std::string_view name = "Test.Counter")
    {
        return pair.client->SendCreateObject(name).objectAs<TDataDispatch>();
    }
    DispId idOf(IDispatchObj& object, std::string_view name)
    {
        DispId id = DISPID_UNKNOWN;
        EXPECT_EQ(object.GetIDsOfNames(name, id), S_OK) << name;
        return id;
    }
    // The message of the exception `fn` raised.
    template <class F> static std::string failureOf(F fn)
    {
        try {
            fn();
        } catch (const Exception& e) {
            return std::string(e.ClassName()) + ": " + e.Message();
        }
        return "nothing raised";
    }
};

// A created object comes back as a proxy; names and calls travel as requests, results (objects
// too) as replies.
TEST_F(Interpreters, CallsOnCreatedObjectsTravelBothWays)
{
    auto counter = create();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->ObjectIndex(), 0);
    EXPECT_EQ(pair.clientLink->sent, (std::vector<std::int32_t>{0xDA04}));
    EXPECT_EQ(pair.serverLink->sent, (std::vector<std::int32_t>{0xDB04}));

    EXPECT_EQ(invokeByName(*counter, "echo", DISPATCH_METHOD, std::array{Variant("hola")}), Variant("hola"));
    invokeByName(*counter, "Value", DISPATCH_PROPERTYPUT, std::array{Variant(12)});
    EXPECT_EQ(invokeByName(*counter, "Value", DISPATCH_PROPERTYGET), Variant(12));

    const auto child = invokeByName(*counter, "Child", DISPATCH_METHOD).objectAs<TDataDispatch>();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->ObjectIndex(), 1);
    EXPECT_EQ(invokeByName(*child, "Echo", DISPATCH_METHOD, std::array{Variant(3.5)}), Variant(3.5));
    EXPECT_EQ(pair.clientLink->sent.back(), 0xDA02);
    EXPECT_EQ(pair.serverLink->sent.back(), 0xDB02);
}

// A by-reference argument's new value is stored into the caller's own variable.
TEST_F(Interpreters, ByReferenceTextComesBackIntoTheCallersString)
{
    auto counter = create();
    const DispId swap = idOf(*counter, "Swap");
    struct Case { const char* what; bool typed; };
    for (auto c : {Case{"typed reference", true}, Case{"variant reference", false}}) {
        Variant text = "viejo";
        std::array args{c.typed ? Variant::typedReference(text) : Variant::reference(text)};
        Variant result;
        ExcepInfo excep;
        EXPECT_EQ(counter->Invoke(swap, DISPATCH_METHOD, args, &result, &excep), S_OK) << c.what;
        EXPECT_EQ(text, Variant("nuevo:viejo")) << c.what;
        EXPECT_EQ(result, Variant(5)) << c.what;
    }
}

// A member that fails reports DISP_E_EXCEPTION with its own code and text.
TEST_F(Interpreters, MemberFailureComesBackWithCodeAndText)
{
    auto counter = create();
    ExcepInfo excep;
    Variant result;
    EXPECT_EQ(counter->Invoke(idOf(*counter, "Fail"), DISPATCH_METHOD, {}, &result, &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, static_cast<HResult>(0x80040123u));
    EXPECT_EQ(excep.description, "Falló la operación");
    EXPECT_EQ(failureOf([&] { invokeByName(*counter, "Fail", DISPATCH_METHOD); }),
              "EOleException: Falló la operación");
}

// One name per lookup: more is E_NOTIMPL without a word to the peer; an unknown name is the
// object's own answer.
TEST_F(Interpreters, NameLookupTakesOneNameAtATime)
{
    auto counter = create();
    const std::size_t sentBefore = pair.clientLink->sent.size();
    const std::array<std::string, 2> two{"Echo", "Swap"};
    std::array<DispId, 2> ids{};
    EXPECT_EQ(pair.client->SendGetIdsOfNames(counter->ObjectIndex(), two, ids), E_NOTIMPL);
    EXPECT_EQ(pair.clientLink->sent.size(), sentBefore);

    DispId id = 0;
    EXPECT_EQ(counter->GetIDsOfNames("Nadie", id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(counter->GetIDsOfNames("SWAP", id), S_OK);
    EXPECT_EQ(id, 2);
}

// A property put names its value DISPID_PROPERTYPUT; other named arguments are not served.
TEST_F(Interpreters, NamedArgumentsOnlyForPropertyPuts)
{
    auto counter = create();
    struct Case { std::vector<DispId> named; std::uint16_t kind; HResult hr; };
    for (const Case& c : {Case{{-3}, DISPATCH_PROPERTYPUT, S_OK}, Case{{7}, DISPATCH_PROPERTYPUT, DISP_E_NONAMEDARGS},
                          Case{{-3}, DISPATCH_METHOD, DISP_E_NONAMEDARGS}}) {
        std::array args{Variant(44)};
        EXPECT_EQ(pair.client->SendInvoke(counter->ObjectIndex(), 5, c.kind, args, c.named, nullptr, nullptr), c.hr)
            << c.named[0] << " kind " << c.kind;
    }
    EXPECT_EQ(invokeByName(*counter, "Value", DISPATCH_PROPERTYGET), Variant(44));
}

// Only classes whose check value reads "1" may be created; by program id or by class id.
TEST_F(Interpreters, CreationNeedsTheCheckValue)
{
    EXPECT_NE(create(kCounterClass.toString()), nullptr);
    EXPECT_NE(create("{5a1d2e30-1111-4c6b-9e0a-00a0c91e6bf1}"), nullptr);
    const std::string hidden = "Exception: Object not available: " + kHiddenClass.toString();
    EXPECT_EQ(failureOf([&] { create("Test.Hidden"); }), hidden);
    EXPECT_EQ(failureOf([&] { create(kHiddenClass.toString()); }), hidden);
    EXPECT_EQ(failureOf([&] { create("Test.Nadie"); }),
              "Exception: Invalid class string: no class is registered as \"Test.Nadie\"");
    EXPECT_EQ(pair.serverLink->sent.back(), 0xDB01);

    // Without a check value every class may be made.
    LoopbackPair open{"", [](const Guid&) { return std::make_shared<Counter>(); }};
    EXPECT_NE(open.client->SendCreateObject("Test.Hidden").objectAs<TDataDispatch>(), nullptr);
}

// Dropping a proxy frees the peer's object; the table grows by eleven slots and reuses freed ones
// first, up to its limit.
TEST_F(Interpreters, ObjectTableGrowsAndReusesFreedSlots)
{
    std::vector<std::shared_ptr<TDataDispatch>> proxies;
    for (int i = 0; i < 11; ++i) proxies.push_back(create());
    EXPECT_EQ(pair.server->ObjectTableSize(), 11u);
    proxies.push_back(create());
    EXPECT_EQ(proxies.back()->ObjectIndex(), 11);
    EXPECT_EQ(pair.server->ObjectTableSize(), 22u);
    EXPECT_EQ(pair.client->ProxyCount(), 12u);

    proxies[3].reset();
    EXPECT_EQ(pair.clientLink->sent.back(), 0xDA05);
    EXPECT_EQ(pair.serverLink->sent.back(), 0xDB04) << "a free is not answered";
    EXPECT_EQ(pair.client->ProxyCount(), 11u);
    EXPECT_THROW(pair.server->FetchObject(3), EInterpreterError);
    EXPECT_EQ(create()->ObjectIndex(), 3);   // made, kept in slot 3, and freed again at once

    LoopbackPair capped{"Sockets", makeCounter, InterpreterLimits{kDefaultMaxBlockSize, 11}};
    std::vector<std::shared_ptr<TDataDispatch>> kept;
    for (int i = 0; i < 11; ++i) kept.push_back(capped.client->SendCreateObject("Test.Counter").objectAs<TDataDispatch>());
    EXPECT_EQ(failureOf([&] { capped.client->SendCreateObject("Test.Counter"); }), "Exception: Too many objects (11)");
}

// An interpreter that goes first leaves its proxies detached: they send nothing, even when freed.
TEST_F(Interpreters, DetachedProxiesSendNothing)
{
    auto counter = create();
    const std::size_t sent = pair.clientLink->sent.size();
    pair.client.reset();
    EXPECT_FALSE(counter->IsAttached());
    DispId id = 0;
    EXPECT_EQ(counter->GetIDsOfNames("Echo", id), RPC_E_DISCONNECTED);
    EXPECT_EQ(counter->Invoke(1, DISPATCH_METHOD, {}, nullptr, nullptr), RPC_E_DISCONNECTED);
    counter.reset();
    EXPECT_EQ(pair.clientLink->sent.size(), sent);
}

// What the server cannot serve comes back as an error block with the failure's text, which the
// requester raises as a plain exception.
TEST_F(Interpreters, UnservedRequestsComeBackAsErrorBlocks)
{
    struct Case { const char* what; std::int32_t signature; std::string payload; std::string message; };
    TDataBlock integers;
    blockvalues::writeInteger(integers, 0);
    blockvalues::writeInteger(integers, 1);
    const std::string noSuchObject = std::string(reinterpret_cast<const char*>(integers.Memory()) + 8, integers.Size());
    const std::vector<Case> cases = {
        {"unknown action", 0xDA77, "", "Invalid action received: 119"},
        {"damaged invoke", 0xDA02, "\x03\x00\x00", "Invalid data packet"},
        {"no such object", 0xDA02, noSuchObject, "Invalid object index: 0"},
        {"unsupported type", 0xDA03, std::string("\x0E\x00\x00\x00", 4), "Unsupported variant type: 000E"},
    };
    for (const Case& c : cases) {
        DataBlockRef block = TDataBlock::Create();
        block->SetSignature(c.signature);
        block->Write(c.payload.data(), c.payload.size());
        DataBlockRef reply = pair.clientLink->Send(block, true);
        ASSERT_NE(reply, nullptr) << c.what;
        EXPECT_EQ(reply->Signature(), 0xDB01) << c.what;
        EXPECT_EQ(failureOf([&] { pair.client->InterpretBlock(reply); }), "Exception: " + c.message) << c.what;
    }
}

// A reply the peer could not have sent (too big for it) is refused before it is sent.
TEST_F(Interpreters, OversizedBlocksAreNotSent)
{
    LoopbackPair small{"Sockets", makeCounter, InterpreterLimits{64, 100}};
    auto counter = small.client->SendCreateObject("Test.Counter").objectAs<TDataDispatch>();
    ASSERT_NE(counter, nullptr);
    const std::string big(200, 'x');
    EXPECT_EQ(failureOf([&] { invokeByName(*counter, "Echo", DISPATCH_METHOD, std::array{Variant(big)}); }),
              "EOleException: Data packet too large");
}

} // namespace
} // namespace kv
