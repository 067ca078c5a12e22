/*
 * Carries out a hosted object's late-bound calls by running each one through the object's handle
 * with the caller's identity, casting the activated object to IDispatchObj on each call. Invoke
 * goes through the sign-on watch when there is one, and every failure comes back as an HResult
 * instead of an exception.
 */
#include "server/host/HostedObject.h"

#include <exception>
#include <typeinfo>

namespace kv::host {
namespace {

IDispatchObj& lateBound(ServerObject& object)
{
    auto* dispatch = dynamic_cast<IDispatchObj*>(&object);
    // An object without the late-bound interface throws here, inside the handle's call. The caller
    // turns that into E_FAIL or DISP_E_EXCEPTION.
    if (!dispatch) throw std::bad_cast();
    return *dispatch;
}

HResult failure(ExcepInfo* excep, const char* what)
{
    if (excep) {
        excep->scode = E_FAIL;
        excep->description = what;
    }
    return DISP_E_EXCEPTION;
}

} // namespace

HostedObject::HostedObject(std::unique_ptr<ObjectHandle> handle, CallerInfo caller, ObjectQuota::Seat seat,
                           std::unique_ptr<SignOnWatch> watch)
    : seat_(std::move(seat)), handle_(std::move(handle)), caller_(std::move(caller)), watch_(std::move(watch))
{
}

HResult HostedObject::GetIDsOfNames(std::string_view name, DispId& id) const noexcept
{
    // The id is preset so that a lookup which fails or throws leaves DISPID_UNKNOWN rather than a
    // stale value.
    id = DISPID_UNKNOWN;
    HResult hr = E_FAIL;
    try {
        handle_->call(caller_, [&](ServerObject& object) { hr = lateBound(object).GetIDsOfNames(name, id); });
    } catch (...) {
        return E_FAIL;
    }
    return hr;
}

HResult HostedObject::Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                             ExcepInfo* excep) noexcept
{
    const auto call = [&]() noexcept {
        HResult hr = E_FAIL;
        try {
            handle_->call(caller_, [&](ServerObject& object) { hr = lateBound(object).Invoke(id, kind, args, result, excep); });
        } catch (const std::exception& e) {
            return failure(excep, e.what());
        } catch (...) {
            return failure(excep, "Unknown exception");
        }
        return hr;
    };
    // Without a watch the call runs directly; with one, the watch decides when and how to run it.
    return watch_ ? watch_->watch(id, kind, args, call) : call();
}

} // namespace kv::host
