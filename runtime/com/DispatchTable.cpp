/*
 * Registers handlers under folded names and dispatch ids, then serves name lookup and calls from
 * them. add fills one of three handler slots per id; invoke picks a slot with find, checks the
 * argument count, runs the handler and turns anything it throws into a status code and exception
 * information through fail. Neither lookup nor invoke lets an exception escape.
 */
#include "runtime/com/DispatchTable.h"

#include "runtime/text/Text.h"

#include <stdexcept>

namespace kv {

void DispatchTable::add(DispId id, std::string_view name, InvokeKind kind, Arity arity,
                        DispatchHandler handler)
{
    const std::string key = text::fold(name);
    // A name may be added again for the same id, as property() does for its getter and putter, but
    // never for a different id.
    if (auto it = ids_.find(key); it != ids_.end() && it->second != id)
        throw std::logic_error("dispatch name " + std::string(name) + " already stands for id " +
                               std::to_string(it->second));
    Member& member = members_[id];
    Handler* slot = kind == DISPATCH_METHOD         ? &member.method
                    : kind == DISPATCH_PROPERTYGET ? &member.get
                    : kind == DISPATCH_PROPERTYPUT ? &member.put
                                                    : nullptr;
    // A combined kind such as DISPATCH_METHOD | DISPATCH_PROPERTYGET matches none of the three and
    // is refused.
    if (!slot)
        throw std::logic_error("a dispatch handler takes one invoke kind");
    if (slot->call)
        throw std::logic_error("dispatch id " + std::to_string(id) + " has this kind already");
    *slot = Handler{arity, std::move(handler)};
    // emplace leaves an existing entry alone, so registering a name again for its own id changes
    // nothing.
    ids_.emplace(key, id);
}

HResult DispatchTable::idOfName(std::string_view name, DispId& id) const noexcept
{
    try {
        if (auto it = ids_.find(text::fold(name)); it != ids_.end()) {
            id = it->second;
            return S_OK;
        }
    } catch (...) {   // folding allocates; out of memory is "not found" here
    }
    id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// A caller asking for "method or property get" gets the method when the id has one.
const DispatchTable::Handler* DispatchTable::find(DispId id, std::uint16_t kind) const noexcept
{
    auto it = members_.find(id);
    if (it == members_.end())
        return nullptr;
    const Member& m = it->second;
    // The order of the checks prefers a method over a get and a get over a put when kind sets
    // several bits.
    if ((kind & DISPATCH_METHOD) && m.method.call)
        return &m.method;
    if ((kind & DISPATCH_PROPERTYGET) && m.get.call)
        return &m.get;
    if ((kind & DISPATCH_PROPERTYPUT) && m.put.call)
        return &m.put;
    return nullptr;
}

HResult DispatchTable::fail(ExcepInfo* excep, HResult code, const std::string& text, HResult scode) const noexcept
{
    if (excep) {
        try {
            *excep = ExcepInfo{source_, text, scode};
        } catch (...) {   // out of memory while reporting: the code still tells the failure
            excep->scode = scode;
        }
    }
    return code;
}

HResult DispatchTable::invoke(IDispatchObj& self, DispId id, std::uint16_t kind, std::span<Variant> args,
                              Variant* result, ExcepInfo* excep) const noexcept
{
    const Handler* handler = find(id, kind);
    if (!handler)
        return DISP_E_MEMBERNOTFOUND;
    // A member declared Arity(1, 3) accepts one to three wire arguments; zero or four answer
    // DISP_E_BADPARAMCOUNT without calling the handler.
    if (args.size() < handler->arity.min || args.size() > handler->arity.max)
        return DISP_E_BADPARAMCOUNT;
    try {
        Variant value = handler->call(self, DispatchArgs(args));
        // A put's handler returns an empty variant, and it is not stored even when the caller
        // passed a result.
        if (result && kind != DISPATCH_PROPERTYPUT)
            *result = std::move(value);
        return S_OK;
    } catch (const EDispatchArgumentError& e) {
        // This catch must come before the EOleSysError one: EDispatchArgumentError derives from it
        // and would otherwise be answered as DISP_E_EXCEPTION.
        return fail(excep, e.ErrorCode(), e.Message(), e.ErrorCode());
    } catch (const EOleSysError& e) {
        return fail(excep, DISP_E_EXCEPTION, e.Message(), e.ErrorCode());
    } catch (const std::exception& e) {
        return fail(excep, DISP_E_EXCEPTION, e.what(), E_FAIL);
    } catch (...) {
        return fail(excep, DISP_E_EXCEPTION, "Unknown exception", E_UNEXPECTED);
    }
}

} // namespace kv
