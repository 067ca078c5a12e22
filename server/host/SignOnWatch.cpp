#include "server/host/SignOnWatch.h"

#include "runtime/com/DispatchArgs.h"
#include "server/host/HeldSessions.h"
#include "server/objects/Vostrel_TLB.h"

namespace kv::host {
namespace {

namespace ds = objects::dispid_ITalvoSession;

// Login(HlNumber, UserName, Password, Terminal, Company, var OK, var ClientDescriptor, var TotalAccess,
// var TalvoAccess, var CustomAccess, var Value) and LogOut(ClientDescriptor, var Value).
constexpr std::size_t kLoginArity = 11;
constexpr std::size_t kLoginOk = 5;
constexpr std::size_t kLoginDescriptor = 6;
constexpr std::size_t kLoginValue = 10;
constexpr std::size_t kLogOutArity = 2;

// The descriptor a Login handed back when it signed the caller on; empty otherwise (a wrong
// password answers OK false with success, a failure answers an error result in Value).
std::string signedOnDescriptor(const DispatchArgs& args)
{
    if (args.count() != kLoginArity || !args[kLoginValue].isEmpty() || !args.get<bool>(kLoginOk)) return {};
    return args[kLoginDescriptor].type() == VT_BSTR ? args.get<std::string>(kLoginDescriptor) : std::string();
}

} // namespace

SignOnWatch::SignOnWatch(std::shared_ptr<HeldSessions> sessions) : sessions_(std::move(sessions)) {}

SignOnWatch::~SignOnWatch()
{
    if (!descriptor_.empty()) sessions_->remove();
}

void SignOnWatch::observe(DispId id, std::uint16_t kind, std::span<Variant> args, HResult hr) noexcept
{
    // The same ids name properties too; only a method call signs on or off.
    if (!(kind & DISPATCH_METHOD) || hr != S_OK) return;
    try {
        const DispatchArgs natural(args);
        if (id == ds::Login) signOn(signedOnDescriptor(natural));
        else if (id == ds::LogOut && natural.count() == kLogOutArity) signOff(natural.get<std::string>(0));
    } catch (...) {
        // Arguments of other types: the object refused them, nothing was signed on or off.
    }
}

void SignOnWatch::signOn(std::string descriptor)
{
    if (descriptor.empty()) return;
    const std::lock_guard lock(mutex_);
    if (descriptor_.empty()) sessions_->add();
    descriptor_ = std::move(descriptor);
}

void SignOnWatch::signOff(const std::string& descriptor)
{
    const std::lock_guard lock(mutex_);
    if (descriptor_.empty() || descriptor != descriptor_) return;
    descriptor_.clear();
    sessions_->remove();
}

} // namespace kv::host
