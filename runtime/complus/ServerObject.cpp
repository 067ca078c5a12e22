/*
 * Passes the done bits to the calling thread's current context, if there is one.
 */
#include "runtime/complus/ServerObject.h"

namespace kv {

void ServerObject::SetComplete()
{
    if (ObjectContext* context = ObjectContext::Current()) context->SetComplete();
}

void ServerObject::SetAbort()
{
    if (ObjectContext* context = ObjectContext::Current()) context->SetAbort();
}

} // namespace kv
