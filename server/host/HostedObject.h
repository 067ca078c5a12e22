#pragma once
// What a socket peer holds when it creates an object here: a late-bound face over a handle of the
// host, activated per call. Every lookup and call runs through the handle with the identity the
// transport proved for the connection, so the object sees its caller in its context and ends its
// activation (SetComplete) as it would under any other caller.
//
// It keeps its seat of the holder's object quota while it lives, and a session object has its
// calls watched for sign-ons (SignOnWatch), which let its connection idle longer.

#include "runtime/com/IDispatchObj.h"
#include "runtime/complus/ObjectHandle.h"
#include "runtime/variant/Object.h"
#include "server/host/ObjectQuota.h"
#include "server/host/SignOnWatch.h"

#include <memory>

namespace kv::host {

class HostedObject final : public IDispatchObj, public Object {
public:
    // `watch` null: the class signs nobody on.
    HostedObject(std::unique_ptr<ObjectHandle> handle, CallerInfo caller, ObjectQuota::Seat seat = nullptr,
                 std::unique_ptr<SignOnWatch> watch = nullptr);

    // Failures of the object (one that is not late-bound, an activation that fails) come back as
    // DISP_E_EXCEPTION with their text; nothing raises out of here.
    HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept override;
    HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept override;

    std::string className() const override { return "HostedObject"; }

private:
    const ObjectQuota::Seat seat_;   // given back only after the handle and what it holds are gone
    std::unique_ptr<ObjectHandle> handle_;
    const CallerInfo caller_;
    const std::unique_ptr<SignOnWatch> watch_;
};

} // namespace kv::host
