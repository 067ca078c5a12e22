#pragma once
// The terminals the sessions of an installation come from. A terminal is added with its first
// session and deleted when its last session goes. Names compare ignoring case.

#include "server/system/OwnedItems.h"
#include "server/system/UtilityClasses.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv::system {

class TTD_Session;
class TTD_Terminals;

class TTD_Terminal {
public:
    TTD_Terminal(TTD_Terminals* owner, std::string nombre) : Nombre(std::move(nombre)), owner_(owner) {}

    const std::string Nombre;   // as the client sent it

    // Moves the session here: it leaves the terminal it had (deleted when left empty) and is listed
    // under its client descriptor of this moment. None, or a session already listed, is ignored.
    // The session's own terminal is always the one that lists it, so deleting it leaves no entry
    // behind.
    void AttachSession(TTD_Session* session);
    std::size_t SessionCount() const noexcept { return sessions_.size(); }
    TTD_Session* Session(std::size_t index) const noexcept
    {
        return index < sessions_.size() ? sessions_[index].second : nullptr;
    }
    TTD_Terminals* Owner() const noexcept { return owner_; }

private:
    // Only the session takes itself off the list, when it changes terminal or goes.
    friend class TTD_Session;
    void DetachSession(const TTD_Session* session);

    TTD_Terminals* owner_;
    std::vector<std::pair<std::string, TTD_Session*>> sessions_;
};

class TTD_Terminals : public TTD_AncestroCollectionConOwner, public OwnedItems<TTD_Terminal> {
public:
    explicit TTD_Terminals(TPersistentObject* owner) : TTD_AncestroCollectionConOwner(owner) {}
    ~TTD_Terminals();

    TTD_Terminal& Add(std::string nombre);
    // None (with an "#EXCEP" line) for an index past the end.
    TTD_Terminal* GetTD_Terminal(std::size_t index) const;
    // The first terminal of that name, ignoring case.
    TTD_Terminal* GetTerminalByName(std::string_view name) const;
    // Deletes the terminal when it is in the collection and has no session.
    void RemoveIfEmpty(TTD_Terminal* terminal);

private:
    // Sessions refer to their terminals: terminals go only with their last session, or with the
    // collection once the sessions are gone.
    using OwnedItems<TTD_Terminal>::Clear;

    // Terminals by folded name, each list in insertion order (names never change).
    std::unordered_map<std::string, std::vector<TTD_Terminal*>> byName_;
};

} // namespace kv::system
