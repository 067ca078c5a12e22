#pragma once
// The context of one activation of a server object: how the object ends its work (the done and
// consistent bits), who called it (as proven by the transport) and on which computer it runs.
//
// A fresh activation starts consistent and not done. SetComplete and SetAbort set the done bit, so
// the activation ends when the current call returns; a call that sets neither (a property put)
// leaves the object activated with everything it holds.
//
// The context is reachable through ObjectContext::Current() only while a call runs on the thread;
// outside a call there is none.

#include <array>
#include <string>
#include <string_view>

namespace kv {

// The four identities a call context answers, numbered as callers select them.
enum CallerIdentityIndex : std::size_t {
    DirectCaller = 0,      // who makes this call
    DirectCreator = 1,     // who made the handle this call goes through
    OriginalCreator = 2,   // who made the first handle of a forwarded chain (the creator when not forwarded)
    OriginalCaller = 3,    // who made the first call of a forwarded chain (the caller when not forwarded)
};

// What the host learned about the caller of one call. Identities are filled only from the
// transport (never from what the caller says of itself) and stay empty when unproven.
struct CallerInfo {
    static constexpr std::size_t kIdentities = 4;
    std::array<std::string, kIdentities> identities;
    bool trusted = false;     // the transport vouches for the caller (a peer process of this computer)
    bool forwarded = false;   // the call came from another server on behalf of its own caller
    std::string origin;       // the source the host named for the connection (its account or address); may be empty
};

class ObjectContext {
public:
    explicit ObjectContext(std::string computerName = {}) : computerName_(std::move(computerName)) {}

    void SetComplete() { done_ = true; consistent_ = true; }
    void SetAbort() { done_ = true; consistent_ = false; }
    bool IsDone() const { return done_; }
    bool IsConsistent() const { return consistent_; }

    // Empty for an unproven identity and for an index past the last one.
    const std::string& CallerIdentity(std::size_t index) const;
    bool IsTrusted() const { return caller_.trusted; }
    bool IsForwarded() const { return caller_.forwarded; }
    const std::string& CallerOrigin() const { return caller_.origin; }
    void SetCaller(CallerInfo caller) { caller_ = std::move(caller); }

    // The computer of the host that runs the object (hosts in one process may stand for several).
    const std::string& ComputerName() const { return computerName_; }

    // The context of the call running on this thread; nullptr outside a call.
    static ObjectContext* Current();

    // Makes a context current on this thread for its lifetime; nests, restoring the outer one.
    class Scope {
    public:
        explicit Scope(ObjectContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ObjectContext* previous_;
    };

private:
    std::string computerName_;
    CallerInfo caller_;
    bool done_ = false;
    bool consistent_ = true;
};

} // namespace kv
