#pragma once
// Follows the sign-ons made through one session object. The object holds no session between its
// activations (each call names its session by the client descriptor), so the host learns it call
// by call: a call in which the object itself issued a descriptor (objects::SignOnRecord) signs the
// object on; what the caller left in the arguments never does, since a slot passed by value comes
// back as the caller filled it. A LogOut of that descriptor signs it off, and so does the object
// going. Each change counts in the connection's HeldSessions. A session ended elsewhere (killed,
// signed off through another object) keeps the object counted until one of those;
// SessionIdleTimeout still bounds the connection.

#include "runtime/com/IDispatchObj.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace kv::host {

class HeldSessions;

class SignOnWatch {
public:
    explicit SignOnWatch(std::shared_ptr<HeldSessions> sessions);
    ~SignOnWatch();
    SignOnWatch(const SignOnWatch&) = delete;
    SignOnWatch& operator=(const SignOnWatch&) = delete;

    // Runs one call of the object on this thread (`call` answers its result) and follows what it
    // signed on or off. `args` in the wire's order, as the object saw them afterwards.
    HResult watch(DispId id, std::uint16_t kind, std::span<Variant> args,
                  const std::function<HResult()>& call) noexcept;

private:
    void signOn(const std::string& descriptor);
    void signOff(DispId id, std::uint16_t kind, std::span<Variant> args, HResult hr) noexcept;

    const std::shared_ptr<HeldSessions> sessions_;
    std::mutex mutex_;
    std::string descriptor_;   // the session signed on through the object; empty: none
};

} // namespace kv::host
