#pragma once
// Private to the session object: what its dispatch table is built from. Each group of methods adds
// its members in its own file; the table itself is made once in TTalvoSession_Dispatch.cpp.
//
// Outputs start from what the caller passed, so an output a method leaves alone comes back as it
// went in; an output passed by value is simply not written.

#include "runtime/com/DispatchTable.h"
#include "server/objects/TTalvoSession.h"
#include "server/objects/Vostrel_TLB.h"

namespace kv::objects::sessiondispatch {

using Args = const DispatchArgs&;
using S = TTalvoSession;
using Table = DispatchTableOf<TTalvoSession>;
namespace ds = dispid_ITalvoSession;
namespace dy = dispid_ITalvoSecurity;
namespace dp = dispid_ISessionProperties;

// The caller's value of an in/out argument converted to T, or T's default when it has none or one
// of another kind.
template <class T>
T initial(Args args, std::size_t index)
{
    try {
        return args.has(index) ? args.get<T>(index) : T{};
    } catch (const Exception&) {
        return T{};
    }
}

inline void out(Args args, std::size_t index, const Variant& value)
{
    if (args.has(index) && args.isByRef(index)) args.setOut(index, value);
}

// A method taking a descriptor and answering one output: Method(descriptor, var output, var Value).
template <class T>
using OneOut = void (S::*)(const std::string&, T&, Variant&);

template <class T>
DispatchHandler oneOut(OneOut<T> method)
{
    return [method](IDispatchObj& self, Args args) {
        T output = initial<T>(args, 1);
        Variant value;
        (static_cast<S&>(self).*method)(args.get<std::string>(0), output, value);
        out(args, 1, Variant(output));
        out(args, 2, value);
        return Variant();
    };
}

// The members of each group of methods.
void addSignOnMembers(Table& table);
void addPermissionMembers(Table& table);
void addQueryMembers(Table& table);

} // namespace kv::objects::sessiondispatch
