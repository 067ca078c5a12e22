/*
 * Tests late-bound calls on a DispatchObject through a DispatchTableOf table: argument order,
 * by-reference outputs, argument count and type errors, optional defaults, the choice between
 * members that share an id, member exceptions turned into DISP_E_EXCEPTION with an ExcepInfo,
 * case-insensitive name lookup, calls by name through invokeByName, and the table's refusal of
 * ambiguous entries. Till is the served object, and its static table maps each id to a handler
 * that receives the object and a DispatchArgs. The invoke helper hands Invoke its arguments in
 * wire order, last argument first, while the handlers read them in natural order through
 * DispatchArgs.
 */
#include "runtime/com/DispatchTable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kv {
namespace {

// A small served object. Ids 5 and 7 carry both a method and a property, as when two interfaces
// of one object number their members alike.
class Till : public DispatchObject {
public:
    // Read and written by the CompanyName property; loggedOut counts LogOut calls and is what
    // LogOut returns.
    std::string company = "Kovex";
    std::int32_t loggedOut = 0;

    static const DispatchTableOf<Till>& table()
    {
        // A function-local static, so the table is built once and shared; "Shop.Till" is what the
        // failures test expects as the exception source.
        static const DispatchTableOf<Till> table =
            DispatchTableOf<Till>("Shop.Till")
                .method(1, "Subtract", 2,
                        [](Till&, const DispatchArgs& a) { return a.get<std::int32_t>(0) - a.get<std::int32_t>(1); })
                // Split(text, var head, var tail): the text cut at its first "|".
                .method(2, "Split", 3,
                        [](Till&, const DispatchArgs& a) {
                            const std::string text = a.get<std::string>(0);
                            // With no bar, substr(0, npos) keeps the whole text and the tail
                            // becomes empty; for "ab|cd" bar is 2, giving "ab" and "cd".
                            const auto bar = text.find('|');
                            a.setOut(1, text.substr(0, bar));
                            a.setOut(2, bar == std::string::npos ? "" : text.substr(bar + 1));
                        })
                .method(3, "Refuse", 1,
                        [](Till&, const DispatchArgs& a) -> Variant {
                            // Each text selects a different kind of throw for the failures test;
                            // any other text throws a plain int.
                            const std::string how = a.get<std::string>(0);
                            if (how == "kv")
                                throw Exception("Saldo insuficiente");
                            if (how == "ole")
                                throw EOleSysError("Sin permiso", E_NOINTERFACE);
                            if (how == "std")
                                throw std::runtime_error("disk full");
                            if (how == "convert")   // the member's own conversion, not an argument's
                                return Variant("abc").toInt32();
                            throw 42;
                        })
                .method(4, "Greet", Arity(1, 2),
                        [](Till&, const DispatchArgs& a) {
                            // Arity(1, 2) makes the second argument optional, so it falls back to
                            // "Hola" when omitted: Greet("Ana") gives "Hola, Ana".
                            return a.get<std::string>(1, "Hola") + ", " + a.get<std::string>(0);
                        })
                .method(5, "LogOut", 0, [](Till& t, const DispatchArgs&) { return ++t.loggedOut; })
                .property<std::string>(
                    5, "CompanyName", [](const Till& t) { return t.company; },
                    [](Till& t, std::string value) { t.company = std::move(value); })
                .getter(6, "Pending", [](const Till&) { return 3; });
        return table;
    }

protected:
    // Every Till object answers from the one static table.
    const DispatchTable& dispatchTable() const noexcept override { return table(); }
};

struct Call {
    HResult hr;
    Variant result;
    ExcepInfo excep;
};

// `wire` is in the wire's order: last argument first.
Call invoke(IDispatchObj& object, DispId id, std::uint16_t kind, std::vector<Variant> wire)
{
    // hr is overwritten by Invoke; result and excep start empty so that a test sees only what
    // Invoke put there.
    Call call{S_OK, Variant(), {}};
    call.hr = object.Invoke(id, kind, wire, &call.result, &call.excep);
    return call;
}

TEST(Dispatch, HandlersSeeArgumentsInNaturalOrder)
{
    Till till;
    // The wire {3, 10} is Subtract(10, 3) in natural order, so the result is 10 - 3 = 7.
    Call call = invoke(till, 1, DISPATCH_METHOD, {Variant(3), Variant(10)});   // Subtract(10, 3)
    ASSERT_EQ(call.hr, S_OK);
    EXPECT_EQ(call.result.toInt32(), 7);
}

TEST(Dispatch, ByReferenceArgumentsReceiveOutputsInTheCallersStorage)
{
    Till till;
    Variant head, tail;
    // Reversed on the wire: in natural order this is Split("ab|cd", head, tail).
    Call call = invoke(till, 2, DISPATCH_METHOD,
                       {Variant::reference(tail), Variant::reference(head), Variant("ab|cd")});
    ASSERT_EQ(call.hr, S_OK);
    EXPECT_EQ(head.toString(), "ab");
    EXPECT_EQ(tail.toString(), "cd");

    // A typed reference converts the output to its own type...
    Variant number(std::int32_t{0});
    Variant text("x");
    // The typed reference keeps number as VT_I4, so the head "12" is stored as the integer 12.
    call = invoke(till, 2, DISPATCH_METHOD,
                  {Variant::reference(text), Variant::typedReference(number), Variant("12|y")});
    ASSERT_EQ(call.hr, S_OK);
    EXPECT_EQ(number.type(), VT_I4);
    EXPECT_EQ(number.toInt32(), 12);
    // ...and refuses one that it cannot hold.
    call = invoke(till, 2, DISPATCH_METHOD,
                  {Variant::reference(text), Variant::typedReference(number), Variant("zz|y")});
    // "zz" cannot become an integer, so the call fails with DISP_E_TYPEMISMATCH and number keeps
    // its earlier 12.
    EXPECT_EQ(call.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(number.toInt32(), 12);
}

TEST(Dispatch, CallersMistakesGetTheirOwnCodes)
{
    Till till;
    struct Case { const char* what; DispId id; std::uint16_t kind; std::vector<Variant> wire; HResult hr; };
    // Wire order again: "Null for a number" puts Null in Subtract's second argument, "a number too
    // large" puts 2^40, beyond a 32-bit integer, in its first, "above an optional" gives Greet
    // three arguments where it takes at most two, and "an output by value" passes Split plain
    // values where it needs references.
    for (auto& c : std::vector<Case>{
             {"one argument short", 1, DISPATCH_METHOD, {Variant(1)}, DISP_E_BADPARAMCOUNT},
             {"one argument too many", 1, DISPATCH_METHOD, {Variant(1), Variant(2), Variant(3)}, DISP_E_BADPARAMCOUNT},
             {"above an optional", 4, DISPATCH_METHOD, {Variant(1), Variant(2), Variant(3)}, DISP_E_BADPARAMCOUNT},
             {"a put without its value", 5, DISPATCH_PROPERTYPUT, {}, DISP_E_BADPARAMCOUNT},
             {"text for a number", 1, DISPATCH_METHOD, {Variant(1), Variant("ten")}, DISP_E_TYPEMISMATCH},
             {"Null for a number", 1, DISPATCH_METHOD, {Variant::null(), Variant(1)}, DISP_E_TYPEMISMATCH},
             {"a number too large", 1, DISPATCH_METHOD, {Variant(1), Variant(std::int64_t{1} << 40)}, DISP_E_OVERFLOW},
             {"an output by value", 2, DISPATCH_METHOD, {Variant(), Variant(), Variant("a|b")}, DISP_E_TYPEMISMATCH},
             {"an unknown id", 99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
             {"a put on a method", 1, DISPATCH_PROPERTYPUT, {Variant(1), Variant(2)}, DISP_E_MEMBERNOTFOUND},
             {"a method on a getter", 6, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
         }) {
        Call call = invoke(till, c.id, c.kind, c.wire);
        EXPECT_EQ(call.hr, c.hr) << c.what;
    }
    // A conversion failure names the argument, counted in natural order.
    Call call = invoke(till, 1, DISPATCH_METHOD, {Variant(1), Variant("ten")});
    EXPECT_EQ(call.excep.description, "Argument 1: Could not convert variant of type (OleStr) into type (Integer)");
    EXPECT_EQ(call.excep.scode, DISP_E_TYPEMISMATCH);
}

TEST(Dispatch, OmittedOptionalArgumentsTakeTheirDefault)
{
    Till till;
    // One wire value gives only the name; the Variant::missing in the greeting's slot counts as
    // omitted, so both calls get the default.
    EXPECT_EQ(invoke(till, 4, DISPATCH_METHOD, {Variant("Ana")}).result.toString(), "Hola, Ana");
    EXPECT_EQ(invoke(till, 4, DISPATCH_METHOD, {Variant::missing(), Variant("Ana")}).result.toString(),
              "Hola, Ana");
    EXPECT_EQ(invoke(till, 4, DISPATCH_METHOD, {Variant("Adiós"), Variant("Ana")}).result.toString(),
              "Adiós, Ana");
}

TEST(Dispatch, TheInvokeKindChoosesBetweenMembersSharingAnId)
{
    Till till;
    // A property get on id 5 reaches CompanyName and does not run LogOut.
    EXPECT_EQ(invoke(till, 5, DISPATCH_PROPERTYGET, {}).result.toString(), "Kovex");
    EXPECT_EQ(till.loggedOut, 0);
    Variant ignored("untouched");
    std::vector<Variant> wire{Variant("Talvo SA")};
    // A property put leaves the result variant as it was, even when a pointer to one is passed.
    ASSERT_EQ(till.Invoke(5, DISPATCH_PROPERTYPUT, wire, &ignored, nullptr), S_OK);
    EXPECT_EQ(till.company, "Talvo SA");
    EXPECT_EQ(ignored.toString(), "untouched");
    EXPECT_EQ(invoke(till, 5, DISPATCH_METHOD, {}).result.toInt32(), 1);
    EXPECT_EQ(till.company, "Talvo SA");
    // "Method or property get", as script callers ask: the method wins where there is one.
    EXPECT_EQ(invoke(till, 5, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}).result.toInt32(), 2);
    EXPECT_EQ(invoke(till, 6, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}).result.toInt32(), 3);
}

TEST(Dispatch, MemberFailuresBecomeExceptionResultsWithTheirText)
{
    Till till;
    struct Case { const char* how; std::string_view text; HResult scode; };
    for (auto c : std::vector<Case>{
             {"kv", "Saldo insuficiente", E_FAIL},
             {"ole", "Sin permiso", E_NOINTERFACE},
             {"std", "disk full", E_FAIL},
             {"convert", "Could not convert variant of type (OleStr) into type (Integer)", E_FAIL},
             {"other", "Unknown exception", E_UNEXPECTED},
         }) {
        // Every failure returns DISP_E_EXCEPTION; the scode is E_FAIL for the runtime's own and
        // standard exceptions, the thrown code for an EOleSysError, and E_UNEXPECTED for a throw
        // that is no exception object.
        Call call = invoke(till, 3, DISPATCH_METHOD, {Variant(c.how)});
        EXPECT_EQ(call.hr, DISP_E_EXCEPTION) << c.how;
        EXPECT_EQ(call.excep.description, c.text) << c.how;
        EXPECT_EQ(call.excep.scode, c.scode) << c.how;
        EXPECT_EQ(call.excep.source, "Shop.Till") << c.how;
    }
    // Without somewhere to put the text the code still tells the failure.
    std::vector<Variant> wire{Variant("kv")};
    // Both the result and the ExcepInfo pointers are null here.
    EXPECT_EQ(till.Invoke(3, DISPATCH_METHOD, wire, nullptr, nullptr), DISP_E_EXCEPTION);
}

TEST(Dispatch, NamesAreFoundIgnoringCase)
{
    Till till;
    struct Case { std::string_view name; HResult hr; DispId id; };
    for (auto c : std::vector<Case>{{"Subtract", S_OK, 1},
                                    {"SUBTRACT", S_OK, 1},
                                    {"companyname", S_OK, 5},
                                    {"LogOut", S_OK, 5},
                                    {"Subtrac", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
                                    {"", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN}}) {
        // Preset to a value neither case expects, so the test shows that a failed lookup writes
        // DISPID_UNKNOWN.
        DispId id = 1234;
        EXPECT_EQ(till.GetIDsOfNames(c.name, id), c.hr) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

TEST(Dispatch, CallersByNameGetResultsOutputsAndExceptions)
{
    Till till;
    // invokeByName takes its arguments in natural order: 10 - 4 = 6.
    EXPECT_EQ(invokeByName(till, "subtract", DISPATCH_METHOD, std::vector<Variant>{Variant(10), Variant(4)})
                  .toInt32(),
              6);
    Variant head, tail;
    invokeByName(till, "Split", DISPATCH_METHOD,
                 std::vector<Variant>{Variant("a|b"), Variant::reference(head), Variant::reference(tail)});
    EXPECT_EQ(head.toString() + tail.toString(), "ab");
    try {
        invokeByName(till, "Refuse", DISPATCH_METHOD, std::vector<Variant>{Variant("kv")});
        ADD_FAILURE() << "no exception";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message(), "Saldo insuficiente");
        EXPECT_EQ(e.Source(), "Shop.Till");
    }
    try {
        invokeByName(till, "Nope", DISPATCH_METHOD);
        ADD_FAILURE() << "no exception";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode(), DISP_E_UNKNOWNNAME);
    }
    try {
        invokeByName(till, "Subtract", DISPATCH_METHOD, std::vector<Variant>{Variant(1)});
        ADD_FAILURE() << "no exception";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode(), DISP_E_BADPARAMCOUNT);
        EXPECT_EQ(e.Message(), "Invalid number of parameters.");
    }
}

TEST(Dispatch, ATableRefusesAmbiguousEntries)
{
    auto none = [](IDispatchObj&, const DispatchArgs&) { return Variant(); };
    DispatchTable table;
    // The same id and name are allowed once per invoke kind; a repeated kind, the same name in
    // another case under another id, and a combined kind are all refused.
    table.add(1, "Open", DISPATCH_METHOD, 0, none);
    table.add(1, "Open", DISPATCH_PROPERTYGET, 0, none);
    EXPECT_THROW(table.add(1, "Open", DISPATCH_METHOD, 0, none), std::logic_error);
    EXPECT_THROW(table.add(2, "OPEN", DISPATCH_METHOD, 0, none), std::logic_error);
    EXPECT_THROW(table.add(3, "Both", static_cast<InvokeKind>(DISPATCH_METHOD | DISPATCH_PROPERTYGET), 0, none),
                 std::logic_error);
}

} // namespace
} // namespace kv
