/*
 * Keeps one handler per dispatch id and one id per name, both filled by the chainable on, answer
 * and named, and a record of every Invoke. Each of these methods takes the same mutex, so a server
 * thread may call while a test reads. calls returns a copy of the record, and ids and count work
 * only on that copy. Invoke records the call and picks its handler under the lock, then runs the
 * handler with the lock released.
 */
#include "platform/logon/tests/ScriptedDispatch.h"

#include "runtime/core/Exceptions.h"

namespace kv::logon::testing {

ScriptedDispatch& ScriptedDispatch::on(DispId id, Handler handler)
{
    std::lock_guard lock(mutex_);
    handlers_[id] = std::move(handler);
    return *this;
}

ScriptedDispatch& ScriptedDispatch::answer(DispId id, Variant value)
{
    // The value is captured by copy, so every later call to this id answers that same value,
    // whatever its arguments.
    return on(id, [value](const DispatchArgs&) { return value; });
}

ScriptedDispatch& ScriptedDispatch::named(std::string name, DispId id)
{
    std::lock_guard lock(mutex_);
    names_[std::move(name)] = id;
    return *this;
}

std::vector<ScriptedDispatch::Call> ScriptedDispatch::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<DispId> ScriptedDispatch::ids() const
{
    std::vector<DispId> ids;
    for (const Call& call : calls()) ids.push_back(call.id);
    return ids;
}

int ScriptedDispatch::count(DispId id) const
{
    int n = 0;
    for (const Call& call : calls()) n += call.id == id;
    return n;
}

HResult ScriptedDispatch::GetIDsOfNames(std::string_view name, DispId& id) const noexcept
{
    std::lock_guard lock(mutex_);
    const auto it = names_.find(std::string(name));
    // An unknown name also sets id to DISPID_UNKNOWN, so the caller never keeps a stale number.
    id = it == names_.end() ? DISPID_UNKNOWN : it->second;
    return it == names_.end() ? DISP_E_UNKNOWNNAME : S_OK;
}

HResult ScriptedDispatch::Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                                 ExcepInfo* excep) noexcept
{
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        Call call{id, kind, {}, {}};
        // Dispatch arguments arrive last first. Walking them backwards stores natural order: wire
        // [c, b, a] is recorded as [a, b, c].
        for (auto it = args.rbegin(); it != args.rend(); ++it) {
            call.args.push_back(it->deref());
            call.byRef.push_back(it->isByRef());
        }
        // The call is recorded before the handler lookup, so an id with no handler still shows in
        // calls and count.
        calls_.push_back(std::move(call));
        const auto found = handlers_.find(id);
        if (found == handlers_.end()) return DISP_E_MEMBERNOTFOUND;
        // The handler is copied so it runs outside the lock. A handler that calls on or calls
        // would otherwise deadlock on the non-recursive mutex.
        handler = found->second;
    }
    try {
        Variant value = handler(DispatchArgs(args));
        if (result) *result = std::move(value);
        return S_OK;
    } catch (const std::exception& e) {
        // The source is this object's name and the description is the exception's text.
        if (excep) *excep = ExcepInfo{name_, e.what(), E_FAIL};
        return DISP_E_EXCEPTION;
    }
}

} // namespace kv::logon::testing
