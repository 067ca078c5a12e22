#pragma once
// What a socket peer holds when it creates an object here: a late-bound face over a handle of the
// host, activated per call. Every lookup and call runs through the handle with the identity the
// transport proved for the connection, so the object sees its caller in its context and ends its
// activation (SetComplete) as it would under any other caller.

#include "runtime/com/IDispatchObj.h"
#include "runtime/complus/ObjectHandle.h"
#include "runtime/variant/Object.h"

#include <memory>

namespace kv::host {

class HostedObject final : public IDispatchObj, public Object {
public:
    HostedObject(std::unique_ptr<ObjectHandle> handle, CallerInfo caller);

    // Failures of the object (one that is not late-bound, an activation that fails) come back as
    // DISP_E_EXCEPTION with their text; nothing raises out of here.
    HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept override;
    HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept override;

    std::string className() const override { return "HostedObject"; }

private:
    std::unique_ptr<ObjectHandle> handle_;
    const CallerInfo caller_;
};

} // namespace kv::host
