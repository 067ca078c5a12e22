#pragma once
// The wrapper through which server objects use the shared-property manager: each operation gets a
// manager object, makes one call and lets it go. Values are stored as text. The wrapper keeps no
// state and adds no lock; the manager's own calls are atomic.

#include "runtime/variant/Variant.h"

#include <string_view>

namespace kv {

// The locking profile the platform names when it creates a group.
inline constexpr std::string_view kSharedGroupLockMode = "ilcq6";

class TMTSharedProperty {
public:
    virtual ~TMTSharedProperty() = default;

    bool CreateGroup(std::string_view group);                             // true: it already existed
    bool CreateProperty(std::string_view group, std::string_view property);  // true: it already existed
    void GetValue(std::string_view group, std::string_view property, Variant& value);  // text; Empty when absent
    // Stores the value as text (kv::VarToStr); the manager's answer.
    virtual bool SetValue(std::string_view group, std::string_view property, const Variant& value);
    bool ProbeManager();
};

} // namespace kv
