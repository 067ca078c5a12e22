#pragma once
// The class the interpreter tests serve, registered in a throw-away ClassesRoot hive.

#include "runtime/com/ComClassRegistry.h"
#include "runtime/com/DispatchTable.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <memory>
#include <string>

namespace kv::testing {

const Guid kCounterClass = Guid::parse("{5A1D2E30-1111-4C6B-9E0A-00A0C91E6BF1}");
const Guid kHiddenClass = Guid::parse("{5A1D2E30-2222-4C6B-9E0A-00A0C91E6BF1}");

// Echo(x) -> x; Swap(var text) -> old length, text becomes "nuevo:" + old; Fail() raises;
// Child() -> a new Counter; Value: a property.
// Late-bound only (no Object): the interpreter has to wrap it to keep it in its table.
class Counter : public DispatchObject {
public:
    std::int32_t value = 0;

protected:
    const DispatchTable& dispatchTable() const noexcept override
    {
        static const DispatchTableOf<Counter> table =
            DispatchTableOf<Counter>("Test.Counter")
                .method(1, "Echo", 1, [](Counter&, const DispatchArgs& args) { return args[0]; })
                .method(2, "Swap", 1,
                        [](Counter&, const DispatchArgs& args) {
                            const std::string old = args.get<std::string>(0);
                            args.setOut(0, Variant("nuevo:" + old));
                            return static_cast<std::int32_t>(old.size());
                        })
                .method(3, "Fail", 0,
                        [](Counter&, const DispatchArgs&) -> Variant {
                            throw EOleSysError("Falló la operación", static_cast<HResult>(0x80040123u));
                        })
                .method(4, "Child", 0,
                        [](Counter&, const DispatchArgs&) { return child(); })
                .property<std::int32_t>(5, "Value", &Counter::value, [](Counter& c, std::int32_t v) { c.value = v; });
        return table;
    }

private:
    static Variant child();
};

// A Counter that a variant can hold, as results are.
class HeldCounter : public Counter, public Object {
public:
    std::string className() const override { return "Counter"; }
};

inline Variant Counter::child() { return Variant::dispatch(std::make_shared<HeldCounter>()); }

inline ComClass testClass(const Guid& clsid, std::string progId, bool sockets)
{
    ComClass info{clsid, progId, progId, std::nullopt, "Neutral", sockets, {}};
    info.factory = [] { return std::make_shared<Counter>(); };
    return info;
}

// Own hives; Test.Counter may be created over the socket protocol, Test.Hidden may not.
struct RegisteredClasses {
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};

    RegisteredClasses()
    {
        ComClassRegistry::writeRegistration(testClass(kCounterClass, "Test.Counter", true), "/opt/test.so");
        ComClassRegistry::writeRegistration(testClass(kHiddenClass, "Test.Hidden", false), "/opt/test.so");
    }
};

inline std::shared_ptr<IDispatchObj> makeCounter(const Guid& clsid)
{
    return clsid == kCounterClass ? std::make_shared<Counter>() : nullptr;
}

} // namespace kv::testing
