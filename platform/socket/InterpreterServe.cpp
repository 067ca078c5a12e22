// The serving half of the interpreter: a request block from the peer is read, served, and the
// same block, cleared, carries the reply back.

#include "platform/socket/BlockValues.h"
#include "platform/socket/ServerLists.h"
#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "runtime/delphi/Delphi.h"

#include <exception>
#include <vector>

namespace kv {

using namespace blockvalues;

namespace {

constexpr DispId kDispIdPropertyPut = -3;   // the named argument of a property put's value

// ReturnObject when a served call is done, also when it failed.
class Returned {
public:
    Returned(TDataBlockInterpreter& interpreter, Variant object) : interpreter_(interpreter), object_(std::move(object)) {}
    ~Returned()
    {
        try {
            interpreter_.ReturnObject(object_);
        } catch (...) {
        }
    }
    Returned(const Returned&) = delete;
    Returned& operator=(const Returned&) = delete;
    IDispatchObj& dispatch(std::int32_t index) const
    {
        auto object = std::dynamic_pointer_cast<IDispatchObj>(object_.toObject());
        if (!object) throw EInterpreterError(Format("Invalid object index: %d", {index}));
        return *object;
    }

private:
    TDataBlockInterpreter& interpreter_;
    Variant object_;
};

// Our objects take a property put's value as their last argument and know no other named ones.
bool namedArgumentsServed(std::span<const DispId> named, std::uint16_t kind)
{
    return named.empty() || (named.size() == 1 && named[0] == kDispIdPropertyPut && (kind & DISPATCH_PROPERTYPUT));
}

} // namespace

void TDataBlockInterpreter::InterpretBlock(const DataBlockRef& block)
{
    const std::int32_t signature = block->Signature();
    const std::int32_t action = signature & asMask;
    if (action == asError) raiseErrorBlock(*block);
    try {
        // A reply is taken only by the wait that awaits it; one that reaches here was never asked
        // for, and serving it as a request would let a peer skip what a request must pass.
        if (IsReplySignature(signature)) throwInvalidDataPacket();
        switch (action) {
        case asInvoke: doInvoke(block); break;
        case asGetID: doGetIdsOfNames(block); break;
        case asCreateObject: doCreateObject(block); break;
        case asFreeObject: doFreeObject(block); break;
        case asGetServers:
        case asGetAppServers: doServerList(block, action); break;
        default:
            if (!HandleOtherAction(action, block))
                throw EInterpreterError(Format("Invalid action received: %d", {action}));
        }
    } catch (const std::exception& e) {
        answerWithError(block, e.what());
    } catch (...) {
        answerWithError(block, "Unknown exception");
    }
}

bool TDataBlockInterpreter::HandleOtherAction(std::int32_t, const DataBlockRef&) { return false; }

void TDataBlockInterpreter::raiseErrorBlock(IBlockData& block)
{
    const Variant message = ReadVariant(block, nullptr);
    throw Exception(VarToStr(message));
}

void TDataBlockInterpreter::answerWithError(const DataBlockRef& block, const std::string& message)
{
    block->Clear();
    writeText(*block, message);
    block->SetSignature(ResultSig | asError);
    sender_->Send(block, false);
}

void TDataBlockInterpreter::sendReply(const DataBlockRef& block, std::int32_t action)
{
    block->SetSignature(ResultSig | action);
    checkSize(*block);
    sender_->Send(block, false);
}

void TDataBlockInterpreter::doInvoke(const DataBlockRef& block)
{
    IBlockData& in = *block;
    const std::int32_t index = readInteger(in);
    const Returned object(*this, FetchObject(index));
    const DispId dispId = readInteger(in);
    const auto kind = static_cast<std::uint16_t>(static_cast<std::uint32_t>(readInteger(in)) & 0xFFFF);
    const bool resultWanted = readBool(in);
    const std::size_t argCount = readCount(in);
    const std::size_t namedCount = readCount(in);
    if (namedCount > argCount) throwInvalidDataPacket();
    std::vector<DispId> named(namedCount);
    for (DispId& id : named) id = readInteger(in);

    // `values` holds what came; `args` passes each by value or as a reference into `values`.
    std::vector<Variant> values(argCount);
    std::vector<Variant> args(argCount);
    for (std::size_t i = 0; i < argCount; ++i) {
        VariantFlags flags;
        values[i] = ReadVariant(in, this, &flags);
        if (flags.variant) args[i] = Variant::reference(values[i]);
        else if (flags.byRef) args[i] = Variant::typedReference(values[i]);
        else args[i] = values[i];
    }

    block->Clear();
    Variant result;
    ExcepInfo excep;
    const HResult hr = namedArgumentsServed(named, kind)
                           ? object.dispatch(index).Invoke(dispId, kind, args, resultWanted ? &result : nullptr, &excep)
                           : DISP_E_NONAMEDARGS;
    writeInteger(*block, hr);
    if (hr == DISP_E_EXCEPTION) {
        writeInteger(*block, excep.scode);
        writeText(*block, excep.description);
    }
    for (const Variant& arg : args)
        if (arg.isByRef()) WriteVariant(*block, arg, this);
    if (resultWanted) WriteVariant(*block, result, this);
    sendReply(block, asInvoke);
}

void TDataBlockInterpreter::doGetIdsOfNames(const DataBlockRef& block)
{
    const std::int32_t index = readInteger(*block);
    const std::string name = readText(*block);
    const Returned object(*this, FetchObject(index));
    block->Clear();
    DispId id = DISPID_UNKNOWN;
    const HResult hr = object.dispatch(index).GetIDsOfNames(name, id);
    writeInteger(*block, hr);
    if (hr == S_OK) writeInteger(*block, id);
    sendReply(block, asGetID);
}

void TDataBlockInterpreter::doCreateObject(const DataBlockRef& block)
{
    const Variant object = CreateObjectByName(readText(*block));
    block->Clear();
    WriteVariant(*block, object, this);
    sendReply(block, asCreateObject);
}

void TDataBlockInterpreter::doFreeObject(const DataBlockRef& block) noexcept
{
    try {
        DropObject(readInteger(*block));
    } catch (...) {
        // The peer expects no answer, so there is nobody to tell.
    }
}

void TDataBlockInterpreter::doServerList(const DataBlockRef& block, std::int32_t action)
{
    block->Clear();
    WriteVariant(*block, action == asGetServers ? ListToVariant(ListDataBrokers(checkValue_)) : appServerList(), this);
    sendReply(block, action);
}

Variant TDataBlockInterpreter::appServerList()
{
    std::vector<std::string> names;
    for (const Guid& clsid : ClassesOfCategory(Guid::parse(kAppServerCategory))) {
        if (!IsCreationAllowed(clsid)) continue;
        names.push_back(ProgIdOfClass(clsid).value_or(Format("<Invalid Registration: %s>", {clsid.toString()})));
    }
    return ListToVariant(names);
}

} // namespace kv
