#pragma once
// The failures of the object runtime: an unknown class or server, a pool that stayed busy past the
// caller's time-out. Callers of the server objects turn them into their own error results.

#include "runtime/core/Exceptions.h"

namespace kv {

KV_EXCEPTION_CLASS(EComPlusError, Exception);
// Every object of a bounded pool stayed in use for the whole time-out.
KV_EXCEPTION_CLASS(EObjectPoolTimeout, EComPlusError);
// The named server is empty or not one this process can reach; there is never a local fallback.
KV_EXCEPTION_CLASS(ERemoteActivationError, EComPlusError);

} // namespace kv
