#pragma once
// Where a session object tells the host that runs its call which session the call signed on. The
// host keeps a record current on the calling thread while the call runs; the object notes in it the
// descriptor it issued, once the session is registered. Arguments prove nothing: a slot the object
// did not write (one passed by value) comes back as the caller filled it.

#include <string>

namespace kv::objects {

class SignOnRecord {
public:
    // Current on this thread for its lifetime; nests, restoring the outer one.
    SignOnRecord();
    ~SignOnRecord();
    SignOnRecord(const SignOnRecord&) = delete;
    SignOnRecord& operator=(const SignOnRecord&) = delete;

    // The descriptor the call issued while the record was current; empty when none.
    const std::string& issued() const noexcept { return issued_; }

    // Notes `descriptor` in this thread's current record; without one (no host runs the call) it
    // goes nowhere.
    static void Issue(const std::string& descriptor);

private:
    SignOnRecord* previous_;
    std::string issued_;
};

} // namespace kv::objects
