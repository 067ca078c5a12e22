#pragma once
// The interpreter of one socket connection. It sends requests for its proxies (TDataDispatch) and
// serves the requests of its peer: calls on the objects it keeps in its object table, name
// lookups, object creation, frees and the server lists. A handler that fails answers with an
// error block carrying its message; an error block received raises that message here. A reply
// handed in to be served (any other action under the reply signature) came unasked: it is a damaged
// block, answered "Invalid data packet", after which the connection ends.
//
// Objects are made through a creation function that the owner gives (the host makes objects that
// are activated per call), and only for classes whose check value under
// ClassesRoot\CLSID\{clsid} reads "1" (every class when the check value is empty).
// Not locked: one thread builds, sends and interprets the blocks of a connection.

#include "platform/socket/ISendDataBlock.h"
#include "platform/socket/TCustomDataBlockInterpreter.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace kv {

// Makes a local object of a class; nullptr when it cannot.
using LocalObjectFactory = std::function<std::shared_ptr<IDispatchObj>(const Guid& clsid)>;

struct InterpreterLimits {
    // The largest payload this interpreter sends; a peer refuses larger ones.
    std::size_t maxBlockSize = kDefaultMaxBlockSize;
    // The most objects the peer may make this side keep at once (MaxObjects).
    std::size_t maxObjects = 65536;
};

// The component category whose classes make the application-server list.
inline constexpr std::string_view kAppServerCategory = "{13E85B3C-9508-11D2-AB63-00C04FA35CFA}";

class TDataBlockInterpreter : public TCustomDataBlockInterpreter {
public:
    TDataBlockInterpreter(SendDataBlockRef sender, std::string checkValue, LocalObjectFactory factory = {},
                          InterpreterLimits limits = {});
    // Detaches every proxy first: they send nothing when they are freed afterwards.
    ~TDataBlockInterpreter() override;
    TDataBlockInterpreter(const TDataBlockInterpreter&) = delete;
    TDataBlockInterpreter& operator=(const TDataBlockInterpreter&) = delete;

    void RegisterProxy(TDataDispatch* proxy) override;
    void UnregisterProxy(TDataDispatch* proxy) noexcept override;
    void SendFreeObject(std::int32_t index) override;
    // One name per call; any other count is E_NOTIMPL and sends nothing.
    HResult SendGetIdsOfNames(std::int32_t index, std::span<const std::string> names, std::span<DispId> ids) override;
    HResult SendInvoke(std::int32_t index, DispId dispId, std::uint32_t flags, std::span<Variant> args,
                       std::span<const DispId> namedIds, Variant* result, ExcepInfo* excep) override;
    Variant SendGetAppServerList() override;
    Variant CreateLocalObject(const Guid& clsid) override;
    // "{...}" is a class id, anything else a program id. "Object not available: %s" when the class
    // may not be created here.
    Variant CreateObjectByName(std::string_view name) override;
    std::int32_t KeepObject(const Variant& object) override;
    Variant FetchObject(std::int32_t index) override;
    void ReturnObject(const Variant& object) override;
    void DropObject(std::int32_t index) noexcept override;
    bool IsCreationAllowed(const Guid& clsid) override;
    Variant SendCreateObject(std::string_view name) override;
    void InterpretBlock(const DataBlockRef& block) override;
    bool HandleOtherAction(std::int32_t action, const DataBlockRef& block) override;

    Variant ProxyFor(std::int32_t index) override;

    const std::string& CheckValue() const noexcept { return checkValue_; }
    std::size_t ObjectTableSize() const noexcept { return objects_.size(); }
    std::size_t ProxyCount() const noexcept { return proxies_.size(); }
    // True while the peer holds at least one object of this side.
    bool HoldsObjects() const noexcept;

private:
    DataBlockRef sendAndWait(const DataBlockRef& block);
    void sendReply(const DataBlockRef& block, std::int32_t action);
    void checkSize(const IBlockData& block) const;
    [[noreturn]] void raiseErrorBlock(IBlockData& block);
    void answerWithError(const DataBlockRef& block, const std::string& message);

    void doInvoke(const DataBlockRef& block);
    void doGetIdsOfNames(const DataBlockRef& block);
    void doCreateObject(const DataBlockRef& block);
    void doFreeObject(const DataBlockRef& block) noexcept;
    void doServerList(const DataBlockRef& block, std::int32_t action);
    Variant appServerList();

    SendDataBlockRef sender_;
    std::string checkValue_;
    LocalObjectFactory factory_;
    InterpreterLimits limits_;
    std::unordered_set<TDataDispatch*> proxies_;
    std::vector<Variant> objects_;   // the object table; empty until the first object is kept
};

} // namespace kv
