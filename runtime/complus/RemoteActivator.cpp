/*
 * Keeps in-process hosts keyed by their upper-cased computer name and turns a server name plus a
 * class key into a handle from the matching host. addHost and createHandle share the map under one
 * mutex. The lookup copies the host pointer out, so the host's own createHandle runs without the
 * lock held.
 */
#include "runtime/complus/RemoteActivator.h"

#include "runtime/complus/ComPlusErrors.h"
#include "runtime/complus/ComPlusHost.h"

namespace kv {
namespace {

// Only a to z change; every other byte stays as it is, so "srva" and "SRVA" meet under one key
// while "SRVA " does not.
std::string upperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

} // namespace

void LoopbackActivator::addHost(std::shared_ptr<ComPlusHost> host)
{
    // A null host is ignored rather than stored.
    if (!host) return;
    std::string name = upperAscii(host->computerName());
    if (name.empty()) throw ERemoteActivationError("A host needs a computer name to be reached");
    std::lock_guard lock(mutex_);
    // Assigning through operator[] replaces an earlier host of the same name.
    hosts_[std::move(name)] = std::move(host);
}

std::unique_ptr<ObjectHandle> LoopbackActivator::createHandle(std::string_view serverName, std::string_view classKey)
{
    if (serverName.empty()) throw ERemoteActivationError("Remote activation of " + std::string(classKey) + ": no server name");
    std::shared_ptr<ComPlusHost> host;
    {
        std::lock_guard lock(mutex_);
        auto found = hosts_.find(upperAscii(serverName));
        // The copied shared_ptr keeps the host alive after the lock is released.
        if (found != hosts_.end()) host = found->second;
    }
    if (!host)
        throw ERemoteActivationError("Remote activation of " + std::string(classKey) + ": server " +
                                     std::string(serverName) + " cannot be reached");
    // An unregistered class key is reported by the host, not here.
    return host->createHandle(classKey);
}

} // namespace kv
