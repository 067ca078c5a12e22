/*
 * Owns the sessions in ascending sequence order and keeps two lookup indexes beside the list:
 * sessions by user descriptor and sessions by kept user id. Add, Delete and Clear keep the indexes
 * in step with the list, and TTD_Session calls back through IndexUserDescriptor and IndexKeptUser
 * when its descriptor is made or its kept user changes. Each lookup narrows to one index bucket,
 * then picks the matching session with the lowest sequence. A session is always unindexed before
 * it is destroyed.
 */
#include "server/system/TTD_Sessions.h"

#include "platform/except/ETalvo.h"
#include "platform/log/TLogFile.h"
#include "runtime/text/Text.h"
#include "server/system/TTD_System.h"

#include <algorithm>

namespace kv::system {

namespace {

// The candidate listed first in the collection (the lowest sequence) that `match` accepts.
template <class Match>
TTD_Session* FirstOf(const std::vector<TTD_Session*>* candidates, Match match)
{
    TTD_Session* first = nullptr;
    if (!candidates) return first;
    for (TTD_Session* session : *candidates)
        if ((!first || session->Sequence() < first->Sequence()) && match(*session)) first = session;
    return first;
}

template <class Map, class Key>
const std::vector<TTD_Session*>* Candidates(const Map& index, const Key& key)
{
    const auto found = index.find(key);
    // No bucket means no candidate, and FirstOf then answers none.
    return found == index.end() ? nullptr : &found->second;
}

template <class Map, class Key>
void Unlist(Map& index, const Key& key, const TTD_Session* session)
{
    const auto found = index.find(key);
    if (found == index.end()) return;
    std::erase(found->second, session);
    // An emptied bucket is erased so keys of departed sessions do not pile up.
    if (found->second.empty()) index.erase(found);
}

} // namespace

TTD_Sessions::~TTD_Sessions()
{
    Clear();
}

TTD_Session& TTD_Sessions::Add(TTD_System* system)
{
    // Sequences start at 0 and only grow, which keeps the list sorted for Delete's binary search.
    // A new session has no user yet, so it is listed under kept user id 0.
    TTD_Session& session = Append(std::make_unique<TTD_Session>(this, system, nextSequence_++));
    byKeptUser_[session.KeptUserId()].push_back(&session);
    return session;
}

// Sequences grow along the list (sessions are appended and never reordered), so a session is found
// by binary search: signing off stays cheap with many sessions.
bool TTD_Sessions::Delete(TTD_Session* session)
{
    if (!session) return false;
    auto& items = Storage();
    const auto at = std::lower_bound(items.begin(), items.end(), session->Sequence(),
                                     [](const auto& item, std::uint64_t sequence) { return item->Sequence() < sequence; });
    // A pointer whose sequence lands on another object, such as one from a different collection,
    // is not deleted.
    if (at == items.end() || at->get() != session) return false;
    // Unindexed before destruction, so no index ever holds a pointer to a destroyed session.
    Unindex(*session);
    std::unique_ptr<TTD_Session> gone = std::move(*at);
    items.erase(at);
    return true;   // `gone` leaves its terminal once it is off the list
}

void TTD_Sessions::Clear()
{
    // The indexes are emptied first, so they never point at sessions that OwnedItems::Clear is
    // destroying.
    byUserDescriptor_.clear();
    byKeptUser_.clear();
    OwnedItems::Clear();
}

TTD_Session* TTD_Sessions::GetTD_Session(std::size_t index) const
{
    TTD_Session* session = Get(index);
    if (!session)
        LogFile().WriteLog(ltFail, "TTD_Terminals.GetTD_Session - Llave: " + GetHlNumber() +
                                       " - Indice no encontrado: " + std::to_string(index));
    return session;
}

TTD_Session* TTD_Sessions::GetSessionByDescriptors(std::string_view userDescriptor,
                                                   std::string_view companyDescriptor) const
{
    const std::string key = GetHlNumber();
    LogFile().WriteLog(ltStart, "TTD_Sessions.GetSessionByDescriptors - Llave: " + key +
                                    " - SessionCount: " + std::to_string(Count()));
    // A session whose user descriptor was never read has none yet, so it cannot match.
    TTD_Session* found = FirstOf(Candidates(byUserDescriptor_, std::string(userDescriptor)),
                                 [&](const TTD_Session& s) { return s.CompanyDescriptor() == companyDescriptor; });
    LogFile().WriteLogResult(ltDown, "TTD_Sessions.GetSessionByDescriptors - Llave: " + key, found != nullptr);
    return found;
}

TTD_Session* TTD_Sessions::GetSessionByIds(std::int32_t userId, std::string_view terminalName,
                                           std::int32_t companyId) const
{
    const std::string key = GetHlNumber();
    LogFile().WriteLog(ltStart, "TTD_Sessions.GetSessionByIds - Llave: " + key + " - UserID: " + std::to_string(userId) +
                                    " - TerminalName: " + std::string(terminalName) +
                                    " - CompanyId: " + std::to_string(companyId) +
                                    " - TerminalCount:" + std::to_string(Count()));
    // The searched name is folded once, outside the per-candidate match.
    const std::string terminal = text::fold(terminalName);
    TTD_Session* found = FirstOf(Candidates(byKeptUser_, userId), [&](const TTD_Session& s) {
        // The linked user is checked again, because a session whose links were cleared still sits
        // in its kept-user bucket but must not match.
        if (!s.TD_User() || !s.TD_Terminal() || s.TD_User()->IdUser != userId) return false;
        const std::int32_t company = s.TD_Company() ? s.TD_Company()->IdEmpresa : s.KeptCompanyId();
        return company == companyId && text::fold(s.TD_Terminal()->Nombre) == terminal;
    });
    LogFile().WriteLogResult(ltDown, "TTD_Sessions.GetSessionByIds - Llave: " + key, found != nullptr);
    return found;
}

TTD_Session& TTD_Sessions::RequireSignedOnSession(std::string_view userDescriptor, std::string_view companyDescriptor,
                                                  const std::string& method) const
{
    TTD_Session* session = GetSessionByDescriptors(userDescriptor, companyDescriptor);
    // Both an unknown pair of descriptors and a session without its user give the same error 1014.
    if (!session || !session->TD_User()) throw ETalvo("TalvoData", method, 1014, "");
    return *session;
}

void TTD_Sessions::ClearDictionaryLinks()
{
    for (const auto& session : *this) {
        // Passing none returns early in both setters, so the kept ids and the kept-user index stay
        // as they were for the relink.
        session->SetTD_User(nullptr);
        session->SetTD_Company(nullptr);
    }
}

void TTD_Sessions::IndexUserDescriptor(TTD_Session& session)
{
    byUserDescriptor_[session.UserDescriptor()].push_back(&session);
}

void TTD_Sessions::IndexKeptUser(TTD_Session& session, std::int32_t previous)
{
    Unlist(byKeptUser_, previous, &session);
    byKeptUser_[session.KeptUserId()].push_back(&session);
}

void TTD_Sessions::Unindex(TTD_Session& session)
{
    Unlist(byKeptUser_, session.KeptUserId(), &session);
    // Guarded so that unindexing never makes a descriptor, and thereby indexes, a session that
    // never had one.
    if (session.HasUserDescriptor()) Unlist(byUserDescriptor_, session.UserDescriptor(), &session);
}

} // namespace kv::system
