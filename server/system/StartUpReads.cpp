/*
 * Runs the nine dictionary reads of start-up concurrently, then replays their outcomes in a fixed
 * order. The constructor pairs each read with a lambda that fills one public member. Run turns
 * each read into a task that opens its own data module from key_ and stores the result variant in
 * its own Read, so the threads share no entry. Check then logs and raises read by read. Run must
 * finish before Check, and the members hold usable data only once Check has passed.
 */
#include "server/system/StartUpReads.h"

#include "platform/log/TLogFile.h"
#include "platform/result/PlatformExceptions.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"
#include "server/system/ConcurrentTasks.h"

namespace kv::system {

using Module = dictionary::TTalvo_DictionaryMtsR;

StartUpReads::StartUpReads(std::string key) : key_(std::move(key))
{
    // This list order is the order Check audits and raises in; each lambda captures this, so a
    // copy would write into the original, which is why copying is deleted.
    reads_ = {
        {"GetDomainsInformation", [this](Module& m, Variant& v) { m.GetDomainsInformation(Domains, v); }, {}, {}},
        {"GetServerInformation", [this](Module& m, Variant& v) { m.GetServerInformation("", "", "", {}, true, Servers, v); },
         {}, {}},
        {"GetInformationUsers", [this](Module& m, Variant& v) { m.GetInformationUsers(Users, v); }, {}, {}},
        {"GetInformationCompanies", [this](Module& m, Variant& v) { m.GetCompaniesToLoad(Companies, v); }, {}, {}},
        {"GetInformationRoles", [this](Module& m, Variant& v) { m.GetRolesToLoad(Roles, v); }, {}, {}},
        {"GetInformationUpdateSources", [this](Module& m, Variant& v) { m.GetInformationUpdateSources(UpdateSources, v); },
         {}, {}},
        {"GetInformationAdmAccess", [this](Module& m, Variant& v) { m.GetInformationAdmAccess(AdmAccess, v); }, {}, {}},
        {"GetDllFiles", [this](Module& m, Variant& v) { m.GetDllFiles(DllFiles, v); }, {}, {}},
        {"GetSystemVersion", [this](Module& m, Variant& v) { m.GetSystemVersion(Version, v); }, {}, {}},
    };
}

void StartUpReads::Run(const std::function<void()>& alongside)
{
    // The alongside task goes first, so failures[0] is its outcome and failures[i + 1] belongs to
    // reads_[i].
    std::vector<std::function<void()>> tasks{alongside};
    for (Read& read : reads_)
        tasks.emplace_back([this, &read] {
            Module module(key_);
            read.body(module, read.value);
        });
    const std::vector<std::exception_ptr> failures = RunConcurrently(tasks);
    for (std::size_t i = 0; i < reads_.size(); ++i) reads_[i].failure = failures[i + 1];
    // Only the failure of alongside is raised here; read failures wait for Check, so the audit
    // lines still come out in order.
    if (failures[0]) std::rethrow_exception(failures[0]);
}

void StartUpReads::Check(const std::string& prefix) const
{
    for (const Read& read : reads_) {
        LogFile().WriteAudit(prefix + " - fIDictionaryR." + read.name);
        if (read.failure) std::rethrow_exception(read.failure);
        CheckVResult(read.value);
    }
}

} // namespace kv::system
