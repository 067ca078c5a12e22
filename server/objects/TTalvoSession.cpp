// The session object's life: what an activation starts with and how it lets go of what it made.

#include "server/objects/TTalvoSession.h"

#include <exception>
#include <string>

namespace kv::objects {

namespace {

// Failures while letting go are only reported, on a logger of their own: the thread's may be the
// one being let go.
void reportOnTemporaryLog(const std::string& text, std::exception_ptr error) noexcept
{
    try {
        TLogFile temporary;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            temporary.WriteException(ltError, text, e);
        } catch (...) {
            temporary.WriteLog(ltError, text);
        }
    } catch (...) {
        // nothing left to report it with
    }
}

} // namespace

TTalvoSession::TTalvoSession() = default;
TTalvoSession::~TTalvoSession() = default;

void TTalvoSession::Activate()
{
    SetComponentName(ObjectName);
    TTalvo_CustomMtsAutoObjectTalvo::Activate();
    IsDomainAdmin = false;
    IsAdmin = false;
    Session.AuditLogical = true;
    Session.AuditSecurity = true;
    Session.AuditTechnical = true;
    TaggedDescriptor = false;
}

void TTalvoSession::Deactivate()
{
    int stepsDone = 0;
    try {
        DictionaryModule.reset();
        ++stepsDone;
        RemoteSession.reset();
        ++stepsDone;
        DescriptorKey.reset();
        ++stepsDone;
        DataObject_.reset();
        ++stepsDone;
    } catch (...) {
        reportOnTemporaryLog("Excepción liberando componente session. Instancia de destrucción:" +
                                 std::to_string(stepsDone),
                             std::current_exception());
    }
    try {
        TTalvo_CustomMtsAutoObjectTalvo::Deactivate();
    } catch (...) {
        reportOnTemporaryLog("Excepción en deactivate inherited.", std::current_exception());
    }
}

} // namespace kv::objects
