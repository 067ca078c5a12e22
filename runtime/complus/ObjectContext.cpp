/*
 * Keeps the context of the call running on each thread as a thread_local pointer, which Scope sets
 * on construction and restores on destruction, so nested scopes unwind to the outer context and a
 * thread outside any scope sees nullptr.
 */
#include "runtime/complus/ObjectContext.h"

namespace kv {
namespace {

thread_local ObjectContext* currentContext = nullptr;

} // namespace

const std::string& ObjectContext::CallerIdentity(std::size_t index) const
{
    // A static empty string, so the returned reference stays valid for any index past the last
    // identity.
    static const std::string none;
    return index < caller_.identities.size() ? caller_.identities[index] : none;
}

ObjectContext* ObjectContext::Current()
{
    return currentContext;
}

ObjectContext::Scope::Scope(ObjectContext& context) : previous_(currentContext)
{
    currentContext = &context;
}

ObjectContext::Scope::~Scope()
{
    currentContext = previous_;
}

} // namespace kv
