#pragma once
// The process-wide shared-property manager: named groups of named properties whose values outlive
// the objects that set them. Objects activated per call keep in it what every object of the
// process must find (for example the dictionary connection data of an installation).
//
// Every operation is atomic under the manager's lock, so "already existed" answers decide exactly
// one creator when several threads create the same group or property at once. Names are kept and
// compared exactly as given. Groups live until the process ends.

#include "runtime/variant/Variant.h"

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace kv {

// The manager's interface as its callers see it; one call per operation.
class ICommonManager {
public:
    virtual ~ICommonManager() = default;
    // Creates the group when missing; true when it already existed. `lockMode` names the caller's
    // locking profile ("ilcq6" from the platform); the first creator's profile is the group's.
    virtual bool CreateGroup(std::string_view group, std::string_view lockMode) = 0;
    // Creates the property (with an Empty value) when missing; true when it already existed.
    // A missing group is created on the way.
    virtual bool CreateProperty(std::string_view group, std::string_view property) = 0;
    // Stores the value; false when the group or the property does not exist.
    virtual bool SetValue(std::string_view group, std::string_view property, const Variant& value) = 0;
    // Reads the value; false (and `value` left Empty) when the group or property does not exist.
    virtual bool GetValue(std::string_view group, std::string_view property, Variant& value) = 0;
    // True while the manager serves calls (the server's data objects ask once when they start).
    virtual bool Probe() = 0;
};

// The manager of this process.
class SharedPropertyManager final : public ICommonManager {
public:
    static SharedPropertyManager& instance();

    bool CreateGroup(std::string_view group, std::string_view lockMode) override;
    bool CreateProperty(std::string_view group, std::string_view property) override;
    bool SetValue(std::string_view group, std::string_view property, const Variant& value) override;
    bool GetValue(std::string_view group, std::string_view property, Variant& value) override;
    bool Probe() override { return true; }

    // The profile the group was created with; empty when the group does not exist.
    std::string GroupLockMode(std::string_view group) const;

private:
    struct Group {
        std::string lockMode;
        std::map<std::string, Variant, std::less<>> properties;
    };
    mutable std::shared_mutex mutex_;
    std::map<std::string, Group, std::less<>> groups_;
};

// The creator of manager objects: every call gets a reference to the process's manager.
class CoCommonManager {
public:
    CoCommonManager() = delete;
    static std::shared_ptr<ICommonManager> Create();
};

} // namespace kv
