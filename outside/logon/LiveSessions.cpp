/*
 * Keeps a mutex-guarded map from the trimmed, upper-cased (installation, account, company) key to
 * a shared session. Add overwrites an equal key and Remove drops only the same pointer, while Find
 * and OnlyOne search under the same lock.
 */
#include "outside/logon/LiveSessions.h"

#include "runtime/text/Text.h"

#include <charconv>

namespace kv::logond {

namespace {

// A company named by its number: the whole text is a decimal number above 0.
std::int32_t CompanyNumber(const std::string& company)
{
    const std::string digits = text::trim(company);
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Leftover characters, a parse error, or a value of 0 or less all yield 0. So " 12 " gives 12,
    // but "12a" and "0" give 0, and 0 can then never match sessions whose companyId is 0.
    return error == std::errc() && end == digits.data() + digits.size() && number > 0 ? number : 0;
}

} // namespace

LiveSessions::Key LiveSessions::KeyOf(const std::string& installation, const std::string& user,
                                      const std::string& company)
{
    return {text::upper(text::trim(installation)), text::upper(text::trim(user)), text::upper(text::trim(company))};
}

void LiveSessions::Add(const std::shared_ptr<const SignedSession>& session)
{
    std::lock_guard lock(mutex_);
    // A later sign-on with an equal key replaces the earlier entry, which is why Remove compares
    // pointers.
    byName_[KeyOf(session->installation, session->account, session->companyName)] = session;
}

void LiveSessions::Remove(const std::shared_ptr<const SignedSession>& session)
{
    std::lock_guard lock(mutex_);
    const auto found = byName_.find(KeyOf(session->installation, session->account, session->companyName));
    if (found != byName_.end() && found->second == session) byName_.erase(found);
}

std::shared_ptr<const SignedSession> LiveSessions::Find(const std::string& installation, const std::string& account,
                                                        const std::string& company) const
{
    std::lock_guard lock(mutex_);
    // An exact name match is tried first, so a company named "12" is found by name before any
    // number lookup.
    if (const auto found = byName_.find(KeyOf(installation, account, company)); found != byName_.end())
        return found->second;
    const std::int32_t number = CompanyNumber(company);
    if (number == 0) return nullptr;
    // The number lookup scans every entry. The first one in map order with the same installation
    // and account whose companyId equals the number is returned.
    const auto [wantedInstallation, wantedUser, unused] = KeyOf(installation, account, {});
    for (const auto& [key, session] : byName_)
        if (std::get<0>(key) == wantedInstallation && std::get<1>(key) == wantedUser && session->companyId == number)
            return session;
    return nullptr;
}

std::shared_ptr<const SignedSession> LiveSessions::OnlyOne(const std::string& installation) const
{
    std::lock_guard lock(mutex_);
    const std::string wanted = std::get<0>(KeyOf(installation, {}, {}));
    std::shared_ptr<const SignedSession> only;
    for (const auto& [key, session] : byName_) {
        if (std::get<0>(key) != wanted) continue;
        // A second session of the installation ends the search with none.
        if (only) return nullptr;
        only = session;
    }
    return only;
}

} // namespace kv::logond
