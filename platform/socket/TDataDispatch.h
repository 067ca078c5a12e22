#pragma once
// A late-bound object that lives on the other side of a connection: names and calls travel as
// blocks through the interpreter that made the proxy. Dropping the last reference tells the peer
// to free its object, as long as the interpreter is still there; an interpreter that goes first
// detaches its proxies, and a detached proxy answers every call RPC_E_DISCONNECTED.

#include "platform/socket/TCustomDataBlockInterpreter.h"
#include "runtime/com/IDispatchObj.h"
#include "runtime/variant/Object.h"

#include <cstdint>
#include <string>

namespace kv {

// The object invoked has disconnected from its clients.
inline constexpr HResult RPC_E_DISCONNECTED = static_cast<HResult>(0x80010108u);

class TDataDispatch : public Object, public IDispatchObj {
public:
    TDataDispatch(TCustomDataBlockInterpreter* interpreter, std::int32_t index);
    ~TDataDispatch() override;
    TDataDispatch(const TDataDispatch&) = delete;
    TDataDispatch& operator=(const TDataDispatch&) = delete;

    std::string className() const override { return "TDataDispatch"; }
    std::int32_t ObjectIndex() const noexcept { return index_; }
    bool IsAttached() const noexcept { return interpreter_ != nullptr; }
    void Detach() noexcept { interpreter_ = nullptr; }

    // No type information travels.
    unsigned GetTypeInfoCount() const noexcept { return 0; }
    HResult GetTypeInfo() const noexcept { return E_NOTIMPL; }

    HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept override;
    // A failure to reach the peer, or an error the peer answers with, is DISP_E_EXCEPTION with
    // its text in `excep`.
    HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept override;

private:
    TCustomDataBlockInterpreter* interpreter_;
    std::int32_t index_;
};

} // namespace kv
