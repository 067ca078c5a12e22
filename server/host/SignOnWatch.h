#pragma once
// Follows the sign-ons made through one session object. The object holds no session between its
// activations (each call names its session by the client descriptor), so the host learns it from
// the calls themselves: a Login that answered success with a descriptor signs the object on, a
// LogOut of that descriptor signs it off, and so does the object going. Each change counts in the
// connection's HeldSessions. A session ended elsewhere (killed, signed off through another object)
// keeps the object counted until one of those; SessionIdleTimeout still bounds the connection.

#include "runtime/com/IDispatchObj.h"

#include <cstdint>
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

    // A call the object answered: `args` in the wire's order, as the object saw them afterwards.
    void observe(DispId id, std::uint16_t kind, std::span<Variant> args, HResult hr) noexcept;

private:
    void signOn(std::string descriptor);
    void signOff(const std::string& descriptor);

    const std::shared_ptr<HeldSessions> sessions_;
    std::mutex mutex_;
    std::string descriptor_;   // the session signed on through the object; empty: none
};

} // namespace kv::host
