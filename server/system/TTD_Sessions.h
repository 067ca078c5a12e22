#pragma once
// The live sessions of one installation, in insertion order, with the installation's terminals
// beside them. Lookups by descriptors and by ids answer the first session in insertion order, as a
// walk of the list would, but through indexes, so they stay constant-time with many sessions.

#include "server/system/OwnedItems.h"
#include "server/system/TTD_Session.h"
#include "server/system/UtilityClasses.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv::system {

class TTD_Terminals;

class TTD_Sessions : public TTD_AncestroCollectionConOwner, public OwnedItems<TTD_Session> {
public:
    TTD_Sessions(TPersistentObject* owner, TTD_Terminals& terminals) : TTD_AncestroCollectionConOwner(owner), terminals_(terminals) {}
    ~TTD_Sessions();

    TTD_Terminals& TD_Terminals() const noexcept { return terminals_; }

    // A new session of `system`, last in the list.
    TTD_Session& Add(TTD_System* system);
    // Destroys the session (which leaves its terminal); false when it is not in the list.
    bool Delete(TTD_Session* session);
    void Clear();

    // None (with an "#EXCEP" line) for an index past the end.
    TTD_Session* GetTD_Session(std::size_t index) const;
    // Both descriptors exact (with case).
    TTD_Session* GetSessionByDescriptors(std::string_view userDescriptor, std::string_view companyDescriptor) const;
    // The linked user's id, the terminal name ignoring case and the company id (the linked
    // company's, or the kept one when none is linked). A session without user or terminal never
    // matches.
    TTD_Session* GetSessionByIds(std::int32_t userId, std::string_view terminalName, std::int32_t companyId) const;
    // The session of the descriptors when it is still linked to a user. A session left without its
    // user (a refresh that failed half-way) is not found: ETalvo 1014 of the data object for
    // `method`. The session object's calls use this before they read the session's user.
    TTD_Session& RequireSignedOnSession(std::string_view userDescriptor, std::string_view companyDescriptor,
                                        const std::string& method) const;
    // Every session loses its user and company links (their kept ids stay).
    void ClearDictionaryLinks();

private:
    friend class TTD_Session;
    void IndexUserDescriptor(TTD_Session& session);
    void IndexKeptUser(TTD_Session& session, std::int32_t previous);
    void Unindex(TTD_Session& session);

    TTD_Terminals& terminals_;
    std::uint64_t nextSequence_ = 0;
    std::unordered_map<std::string, std::vector<TTD_Session*>> byUserDescriptor_;
    std::unordered_map<std::int32_t, std::vector<TTD_Session*>> byKeptUser_;
};

} // namespace kv::system
