#pragma once
// Work that runs when a test leaves a scope, whichever way it leaves it: an ASSERT that returns early
// or a throw included. Tests use it to release and join their threads: a joinable std::thread that is
// destroyed ends the whole test program, and a thread left waiting hangs it.

#include <utility>

namespace kv {

template <typename Work>
class AtScopeEnd {
public:
    explicit AtScopeEnd(Work work) : work_(std::move(work)) {}
    ~AtScopeEnd() { work_(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    Work work_;
};

} // namespace kv
