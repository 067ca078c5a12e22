/*
 * Forwards late-bound calls on a remote object to the interpreter that made the proxy, and turns
 * every failure into a return code. Both call paths are noexcept, so exceptions from the
 * interpreter are caught here and become E_FAIL or DISP_E_EXCEPTION.
 */
#include "platform/socket/TDataDispatch.h"

#include <array>
#include <exception>

namespace kv {

namespace {

// The texts are set inside a try because assigning them may throw; scode is set either way, and
// DISP_E_EXCEPTION tells the caller to read excep.
HResult failed(ExcepInfo* excep, const char* message) noexcept
{
    if (excep) {
        try {
            excep->source = "TDataDispatch";
            excep->description = message;
        } catch (...) {
        }
        excep->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}

} // namespace

TDataDispatch::TDataDispatch(TCustomDataBlockInterpreter* interpreter, std::int32_t index)
    : interpreter_(interpreter), index_(index)
{
    // Registering lets an interpreter that goes first detach this proxy, so it never calls through
    // a dead pointer.
    if (interpreter_) interpreter_->RegisterProxy(this);
}

TDataDispatch::~TDataDispatch()
{
    if (!interpreter_) return;
    // The peer keeps the object alive until told; a connection that fails meanwhile frees it anyway.
    try {
        interpreter_->SendFreeObject(index_);
    } catch (...) {
    }
    // Runs even when the free could not be sent, so the interpreter is never left holding this
    // destroyed proxy.
    interpreter_->UnregisterProxy(this);
}

HResult TDataDispatch::GetIDsOfNames(std::string_view name, DispId& id) const noexcept
{
    id = DISPID_UNKNOWN;
    if (!interpreter_) return RPC_E_DISCONNECTED;
    try {
        // One-element arrays, because the interpreter takes one name per call; id is copied out
        // even on failure, where hr tells whether it means anything.
        const std::array<std::string, 1> names{std::string(name)};
        std::array<DispId, 1> ids{DISPID_UNKNOWN};
        const HResult hr = interpreter_->SendGetIdsOfNames(index_, names, ids);
        id = ids[0];
        return hr;
    } catch (...) {
        return E_FAIL;
    }
}

HResult TDataDispatch::Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                              ExcepInfo* excep) noexcept
{
    if (!interpreter_) return RPC_E_DISCONNECTED;
    try {
        return interpreter_->SendInvoke(index_, id, kind, args, {}, result, excep);
    } catch (const std::exception& e) {
        return failed(excep, e.what());
    } catch (...) {
        return failed(excep, "Unknown exception");
    }
}

} // namespace kv
