/*
 * Implements the block interpreter. Outgoing requests are built as CallSig blocks with the
 * blockvalues encoders, sent through sender_ and, where a reply is expected, waited for; an error
 * reply is raised. Local objects handed to the peer live in an index table bounded by limits_.
 * Objects are created by name or class id through the registry check value and the factory.
 * Proxies register themselves and are detached when the interpreter is destroyed.
 */
#include "platform/socket/TDataBlockInterpreter.h"

#include "platform/socket/BlockValues.h"
#include "platform/socket/ServerLists.h"
#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataDispatch.h"
#include "runtime/com/ComClassRegistry.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/registry/Registry.h"

#include <algorithm>

namespace kv {

using namespace blockvalues;

namespace {

// The table grows in steps of 11 slots, capped at limits_.maxObjects.
constexpr std::size_t kTableGrowth = 11;

// A local object that is late-bound only, made holdable by a variant.
class LocalObject : public Object, public IDispatchObj {
public:
    // Wraps a factory object that is not an Object, so that a variant can hold it; each call is
    // forwarded unchanged.
    explicit LocalObject(std::shared_ptr<IDispatchObj> inner) : inner_(std::move(inner)) {}
    std::string className() const override { return "LocalObject"; }
    HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept override
    {
        return inner_->GetIDsOfNames(name, id);
    }
    HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept override
    {
        return inner_->Invoke(id, kind, args, result, excep);
    }

private:
    std::shared_ptr<IDispatchObj> inner_;
};

DataBlockRef newRequest(std::int32_t action)
{
    DataBlockRef block = TDataBlock::Create();
    // For asInvoke this gives 0xDA02.
    block->SetSignature(CallSig | action);
    return block;
}

[[noreturn]] void objectNotAvailable(const Guid& clsid)
{
    throw EInterpreterError(Format("Object not available: %s", {clsid.toString()}));
}

} // namespace

TDataBlockInterpreter::TDataBlockInterpreter(SendDataBlockRef sender, std::string checkValue,
                                             LocalObjectFactory factory, InterpreterLimits limits)
    : sender_(std::move(sender)), checkValue_(std::move(checkValue)), factory_(std::move(factory)), limits_(limits)
{
}

TDataBlockInterpreter::~TDataBlockInterpreter()
{
    // Each proxy is detached before the tables go, so no proxy keeps pointing at this interpreter.
    for (TDataDispatch* proxy : proxies_) proxy->Detach();
    proxies_.clear();
    objects_.clear();
}

// ---- proxies and the object table ----------------------------------------------------------------

void TDataBlockInterpreter::RegisterProxy(TDataDispatch* proxy) { proxies_.insert(proxy); }

void TDataBlockInterpreter::UnregisterProxy(TDataDispatch* proxy) noexcept { proxies_.erase(proxy); }

Variant TDataBlockInterpreter::ProxyFor(std::int32_t index)
{
    // Each call makes a new proxy for the index.
    return Variant::dispatch(std::make_shared<TDataDispatch>(this, index));
}

std::int32_t TDataBlockInterpreter::KeepObject(const Variant& object)
{
    if (objects_.empty()) objects_.resize(std::min(kTableGrowth, limits_.maxObjects));
    // The lowest empty slot is reused, so an index freed by DropObject is handed out again.
    auto slot = std::find_if(objects_.begin(), objects_.end(), [](const Variant& v) { return v.isEmpty(); });
    if (slot == objects_.end()) {
        // With maxObjects 20 the table grows to 11 and then 20 slots, and the 21st object kept at
        // the same time raises.
        if (objects_.size() >= limits_.maxObjects)
            throw EInterpreterError(Format("Too many objects (%d)", {static_cast<std::int64_t>(objects_.size())}));
        const std::size_t first = objects_.size();
        objects_.resize(std::min(first + kTableGrowth, limits_.maxObjects));
        slot = objects_.begin() + static_cast<std::ptrdiff_t>(first);
    }
    *slot = object.deref();
    return static_cast<std::int32_t>(slot - objects_.begin());
}

Variant TDataBlockInterpreter::FetchObject(std::int32_t index)
{
    // A dropped slot is rejected just like an index out of range.
    if (index < 0 || static_cast<std::size_t>(index) >= objects_.size() || objects_[index].isEmpty())
        throw EInterpreterError(Format("Invalid object index: %d", {index}));
    return objects_[index];
}

// Objects stay in the table until DropObject clears their slot.
void TDataBlockInterpreter::ReturnObject(const Variant&) {}

bool TDataBlockInterpreter::HoldsObjects() const noexcept
{
    return std::any_of(objects_.begin(), objects_.end(), [](const Variant& v) { return !v.isEmpty(); });
}

void TDataBlockInterpreter::DropObject(std::int32_t index) noexcept
{
    // An index out of range is ignored, and the table never shrinks.
    if (index >= 0 && static_cast<std::size_t>(index) < objects_.size()) objects_[index].clear();
}

// ---- creation ------------------------------------------------------------------------------------

bool TDataBlockInterpreter::IsCreationAllowed(const Guid& clsid)
{
    // Without a check value, every class may be created.
    if (checkValue_.empty()) return true;
    auto key = RegistryKey::open(Hive::ClassesRoot, "CLSID\\" + clsid.toString(), RegistryKey::Mode::Read);
    // The named value under CLSID\{clsid} must read "1"; a missing key or value refuses creation.
    return key && key->readString(checkValue_) == "1";
}

Variant TDataBlockInterpreter::CreateLocalObject(const Guid& clsid)
{
    // No factory, or a factory that returns null, means the object is not available.
    std::shared_ptr<IDispatchObj> object = factory_ ? factory_(clsid) : nullptr;
    if (!object) objectNotAvailable(clsid);
    if (auto held = std::dynamic_pointer_cast<Object>(object)) return Variant::dispatch(std::move(held));
    return Variant::dispatch(std::make_shared<LocalObject>(std::move(object)));
}

Variant TDataBlockInterpreter::CreateObjectByName(std::string_view name)
{
    Guid clsid;
    // A braced name such as "{...}" is parsed as a class id; any other name is looked up as a
    // registered class name.
    if (name.size() >= 2 && name.front() == '{' && name.back() == '}') {
        clsid = Guid::parse(name);
    } else {
        const auto registered = ComClassRegistry::registeredClsid(name);
        if (!registered)
            throw EOleSysError("Invalid class string: no class is registered as " + quotedForMessage(name),
                               CO_E_CLASSSTRING);
        clsid = *registered;
    }
    // The check value applies to both ways of naming a class.
    if (!IsCreationAllowed(clsid)) objectNotAvailable(clsid);
    return CreateLocalObject(clsid);
}

// ---- requests ------------------------------------------------------------------------------------

void TDataBlockInterpreter::checkSize(const IBlockData& block) const
{
    // The limit counts the payload only.
    if (block.Size() > limits_.maxBlockSize) throw EInterpreterError("Data packet too large");
}

DataBlockRef TDataBlockInterpreter::sendAndWait(const DataBlockRef& block)
{
    checkSize(*block);
    // The true argument makes the call wait for the reply.
    DataBlockRef reply = sender_->Send(block, true);
    if (!reply) throw EInterpreterError("Expected return value not received");
    // An asError reply is turned into a raised exception.
    if ((reply->Signature() & asMask) == asError) raiseErrorBlock(*reply);
    return reply;
}

void TDataBlockInterpreter::SendFreeObject(std::int32_t index)
{
    DataBlockRef block = newRequest(asFreeObject);
    writeInteger(*block, index);
    // This is sent without waiting, and the return of Send is ignored.
    sender_->Send(block, false);
}

HResult TDataBlockInterpreter::SendGetIdsOfNames(std::int32_t index, std::span<const std::string> names,
                                                 std::span<DispId> ids)
{
    // Only one name per call is supported; anything else returns E_NOTIMPL without sending.
    if (names.size() != 1 || ids.size() < 1) return E_NOTIMPL;
    DataBlockRef block = newRequest(asGetID);
    writeInteger(*block, index);
    writeText(*block, names[0]);
    DataBlockRef reply = sendAndWait(block);
    const HResult hr = readInteger(*reply);
    // The id follows only on success.
    if (hr == S_OK) ids[0] = readInteger(*reply);
    return hr;
}

HResult TDataBlockInterpreter::SendInvoke(std::int32_t index, DispId dispId, std::uint32_t flags,
                                          std::span<Variant> args, std::span<const DispId> namedIds,
                                          Variant* result, ExcepInfo* excep)
{
    DataBlockRef block = newRequest(asInvoke);
    writeInteger(*block, index);
    writeInteger(*block, dispId);
    writeInteger(*block, static_cast<std::int32_t>(flags));
    // Tells the peer whether a result is wanted. The flag is a plain boolean and carries no
    // object, so no object transfer is passed.
    WriteVariant(*block, Variant(result != nullptr), nullptr);
    // The order on the wire is: index, dispid, flags, wants-result, argument count, named count,
    // named ids, arguments.
    writeInteger(*block, static_cast<std::int32_t>(args.size()));
    writeInteger(*block, static_cast<std::int32_t>(namedIds.size()));
    for (DispId id : namedIds) writeInteger(*block, id);
    // Arguments are written with this interpreter as the object transfer, so objects among them
    // can be kept and sent as indexes.
    for (const Variant& arg : args) WriteVariant(*block, arg, this);

    DataBlockRef reply = sendAndWait(block);
    const HResult hr = readInteger(*reply);
    ExcepInfo received;
    // Exception details follow the HResult only for DISP_E_EXCEPTION.
    if (hr == DISP_E_EXCEPTION) {
        received.scode = readInteger(*reply);
        received.description = readText(*reply);
    }
    // The whole reply is read before anything of the caller's changes.
    std::vector<Variant> outputs;
    for (const Variant& arg : args)
        if (arg.isByRef()) outputs.push_back(ReadVariant(*reply, this));
    Variant value;
    if (result) value = ReadVariant(*reply, this);

    // Exception details reach the caller only when excep was given.
    if (hr == DISP_E_EXCEPTION && excep) {
        excep->scode = received.scode;
        excep->description = std::move(received.description);
    }
    auto output = outputs.begin();
    for (Variant& arg : args)
        if (arg.isByRef()) StoreIntoReference(*output++, arg);
    if (result) *result = std::move(value);
    return hr;
}

Variant TDataBlockInterpreter::SendCreateObject(std::string_view name)
{
    DataBlockRef block = newRequest(asCreateObject);
    writeText(*block, name);
    DataBlockRef reply = sendAndWait(block);
    return ReadVariant(*reply, this);
}

Variant TDataBlockInterpreter::SendGetAppServerList()
{
    // This request carries no payload.
    DataBlockRef reply = sendAndWait(newRequest(asGetAppServers));
    return ReadVariant(*reply, this);
}

} // namespace kv
