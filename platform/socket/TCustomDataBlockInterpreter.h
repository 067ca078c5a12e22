#pragma once
// The operations of a block interpreter, in the order its peers and proxies rely on. An
// interpreter both issues requests (for its proxies) and serves the requests its peer sends; the
// concrete one is TDataBlockInterpreter.

#include "platform/socket/TDataBlock.h"
#include "platform/socket/VariantCodec.h"
#include "runtime/com/Guid.h"
#include "runtime/com/IDispatchObj.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv {

class TDataDispatch;

class TCustomDataBlockInterpreter : public IObjectTransfer {
public:
    ~TCustomDataBlockInterpreter() override = default;

    virtual void RegisterProxy(TDataDispatch* proxy) = 0;
    virtual void UnregisterProxy(TDataDispatch* proxy) noexcept = 0;
    virtual void SendFreeObject(std::int32_t index) = 0;
    virtual HResult SendGetIdsOfNames(std::int32_t index, std::span<const std::string> names, std::span<DispId> ids) = 0;
    // `args` in the wire's order (last argument first); `result` and `excep` may be null.
    virtual HResult SendInvoke(std::int32_t index, DispId dispId, std::uint32_t flags, std::span<Variant> args,
                               std::span<const DispId> namedIds, Variant* result, ExcepInfo* excep) = 0;
    virtual Variant SendGetAppServerList() = 0;
    virtual Variant CreateLocalObject(const Guid& clsid) = 0;
    virtual Variant CreateObjectByName(std::string_view name) = 0;
    std::int32_t KeepObject(const Variant& object) override = 0;
    virtual Variant FetchObject(std::int32_t index) = 0;
    virtual void ReturnObject(const Variant& object) = 0;
    virtual void DropObject(std::int32_t index) noexcept = 0;
    virtual bool IsCreationAllowed(const Guid& clsid) = 0;
    virtual Variant SendCreateObject(std::string_view name) = 0;
    virtual void InterpretBlock(const DataBlockRef& block) = 0;
    virtual bool HandleOtherAction(std::int32_t action, const DataBlockRef& block) = 0;
};

} // namespace kv
