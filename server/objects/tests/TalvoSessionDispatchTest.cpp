// Late-bound calls reach the session object by dispatch id: the invoke kind tells a method of
// ITalvoSession or ITalvoSecurity from a property of ISessionProperties with the same id.

#include "server/objects/tests/SessionTestSupport.h"

#include "runtime/com/IDispatchObj.h"

#include <array>

namespace kv::objects::testing {
namespace {

using SessionDispatch = SessionTest;

// Invoke with the arguments in natural order (the wire takes them last first).
HResult InvokeId(ObjectHandle& handle, DispId id, std::uint16_t kind, std::vector<Variant> args, Variant* result)
{
    std::reverse(args.begin(), args.end());
    HResult hr = S_OK;
    SessionTest::Call<IDispatchObj>(handle, [&](IDispatchObj& object) {
        hr = object.Invoke(id, kind, args, result, nullptr);
    });
    return hr;
}

TEST_P(SessionDispatch, APropertyPutIsReadBackByTheSameId)
{
    auto handle = Session("SRV1");
    Variant result;
    EXPECT_EQ(InvokeId(*handle, dispid_ISessionProperties::UserName, DISPATCH_PROPERTYPUT, {Variant("  ana ")}, nullptr),
              S_OK);
    EXPECT_EQ(InvokeId(*handle, dispid_ISessionProperties::UserName, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result, Variant("ana"));
    // Password can only be read.
    EXPECT_NE(InvokeId(*handle, dispid_ISessionProperties::Password, DISPATCH_PROPERTYPUT, {Variant("x")}, nullptr),
              S_OK);
}

// Id 10 is both ITalvoSession.GetUserName and the property Domain.
TEST_P(SessionDispatch, OneIdServesAMethodAndAProperty)
{
    const std::string descriptor = SignOn("SRV1", "ana");
    auto handle = Session("SRV1");
    DispId method = 0, property = 0;
    Call<IDispatchObj>(*handle, [&](IDispatchObj& object) {
        EXPECT_EQ(object.GetIDsOfNames("getusername", method), S_OK);
        EXPECT_EQ(object.GetIDsOfNames("Domain", property), S_OK);
    });
    EXPECT_EQ(method, 10);
    EXPECT_EQ(property, 10);

    Variant domain;
    InvokeId(*handle, 10, DISPATCH_PROPERTYPUT, {Variant("DOMINIO\\")}, nullptr);
    InvokeId(*handle, 10, DISPATCH_PROPERTYGET, {}, &domain);
    EXPECT_EQ(domain, Variant("DOMINIO"));

    Variant user, value = Variant("antes");
    EXPECT_EQ(InvokeId(*handle, 10, DISPATCH_METHOD,
                       {Variant(descriptor), Variant::reference(user), Variant::reference(value)}, nullptr),
              S_OK);
    EXPECT_EQ(user, Variant("ana"));
    EXPECT_TRUE(value.isEmpty());
}

// A failure is the method's result, not the call's: the late-bound call itself succeeds.
TEST_P(SessionDispatch, AFailedMethodAnswersItsResultInValue)
{
    auto handle = Session("SRV1");
    Variant ok = Variant(true), value;
    EXPECT_EQ(InvokeId(*handle, dispid_ITalvoSecurity::IsTalvo, DISPATCH_METHOD,
                       {Variant("descriptor corto"), Variant::reference(ok), Variant::reference(value)}, nullptr),
              S_OK);
    EXPECT_EQ(ok, Variant(false));
    EXPECT_NE(Code(value), 0);

    Variant mode, modeValue;
    EXPECT_EQ(InvokeId(*handle, dispid_ITalvoSession::GetSystemMode, DISPATCH_METHOD,
                       {Variant::reference(mode), Variant::reference(modeValue)}, nullptr),
              S_OK);
    EXPECT_EQ(mode, Variant(std::int32_t{1}));
    EXPECT_EQ(modeValue, Variant(std::int32_t{2}));
}

KV_SESSION_TESTS(SessionDispatch);

} // namespace
} // namespace kv::objects::testing
