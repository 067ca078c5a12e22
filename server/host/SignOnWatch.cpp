#include "server/host/SignOnWatch.h"

#include "runtime/com/DispatchArgs.h"
#include "server/host/HeldSessions.h"
#include "server/objects/SignOnRecord.h"
#include "server/objects/Vostrel_TLB.h"

namespace kv::host {
namespace {

// LogOut(ClientDescriptor, var Value).
constexpr std::size_t kLogOutArity = 2;

} // namespace

SignOnWatch::SignOnWatch(std::shared_ptr<HeldSessions> sessions) : sessions_(std::move(sessions)) {}

SignOnWatch::~SignOnWatch()
{
    if (!descriptor_.empty()) sessions_->remove();
}

HResult SignOnWatch::watch(DispId id, std::uint16_t kind, std::span<Variant> args,
                           const std::function<HResult()>& call) noexcept
{
    HResult hr = E_FAIL;
    try {
        const objects::SignOnRecord record;
        hr = call();
        // The object's word alone: it notes a descriptor only once the session is registered.
        if (!record.issued().empty()) signOn(record.issued());
        else signOff(id, kind, args, hr);
    } catch (...) {
        // Nothing to follow: `call` answers its failures as results.
    }
    return hr;
}

void SignOnWatch::signOn(const std::string& descriptor)
{
    const std::lock_guard lock(mutex_);
    if (descriptor_.empty()) sessions_->add();
    descriptor_ = descriptor;
}

// A LogOut that answered success with the descriptor signed on here. The caller's word is enough
// to give up the longer deadline.
void SignOnWatch::signOff(DispId id, std::uint16_t kind, std::span<Variant> args, HResult hr) noexcept
{
    // The same ids name properties too; only a method call signs off.
    if (id != objects::dispid_ITalvoSession::LogOut || !(kind & DISPATCH_METHOD) || hr != S_OK) return;
    std::string descriptor;
    try {
        const DispatchArgs natural(args);
        if (natural.count() != kLogOutArity) return;
        descriptor = natural.get<std::string>(0);
    } catch (...) {
        return;   // arguments of other types: the object refused them
    }
    const std::lock_guard lock(mutex_);
    if (descriptor_.empty() || descriptor != descriptor_) return;
    descriptor_.clear();
    sessions_->remove();
}

} // namespace kv::host
