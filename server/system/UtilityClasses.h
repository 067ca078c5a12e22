#pragma once
// The base classes of the in-memory dictionary and session tables: a persistent object, one that
// knows its installation identifier, and an ordered, owning collection that remembers its owner and
// asks it for the identifier (which only feeds the collections' log lines). OwnedItems.h holds the
// item storage the collections share.

#include <string>

namespace kv::system {

// Any object that may own a collection.
class TPersistentObject {
public:
    virtual ~TPersistentObject() = default;
};

// A persistent object that answers the installation identifier (HlNumber).
class TObjetoPersistentConHlNumber : public TPersistentObject {
public:
    virtual std::string GetHlNumber() const = 0;
};

// A collection that remembers its owner. GetHlNumber asks the owner: another such collection, or an
// object with an identifier; any other owner gives "" and an "#EXCEP" line.
class TTD_AncestroCollectionConOwner : public TPersistentObject {
public:
    explicit TTD_AncestroCollectionConOwner(TPersistentObject* owner) : owner_(owner) {}
    TPersistentObject* Owner() const noexcept { return owner_; }
    std::string GetHlNumber() const;

private:
    TPersistentObject* owner_;
};

} // namespace kv::system
