#pragma once
// A data interceptor rewrites every block in place on its way out (DataOut, before it is written)
// and in (DataIn, once it is read whole) — compression or encryption of the stream, say. A
// transport makes its interceptor once, by class id, through the factories registered here.

#include "platform/socket/TDataBlock.h"
#include "runtime/com/Guid.h"

#include <functional>
#include <memory>

namespace kv {

class IDataIntercept {
public:
    virtual ~IDataIntercept() = default;
    virtual void DataIn(IBlockData& block) = 0;
    virtual void DataOut(IBlockData& block) = 0;
};

using DataInterceptFactory = std::function<std::shared_ptr<IDataIntercept>()>;

// Process-wide; a later registration of the same class id replaces the earlier one.
void RegisterDataIntercept(const Guid& clsid, DataInterceptFactory factory);
void UnregisterDataIntercept(const Guid& clsid);
// A new interceptor of the class; nullptr when no factory is registered for it. Raises what the
// factory raises.
std::shared_ptr<IDataIntercept> CreateDataIntercept(const Guid& clsid);

} // namespace kv
