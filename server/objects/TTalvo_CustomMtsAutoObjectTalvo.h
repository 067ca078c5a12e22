#pragma once
// The base of the library's server objects: a name, the thread's logger and a destructor that
// lets that logger go when it bears the object's name.
//
// A logger lives per thread, not per object: the first object named on a thread gives the thread's
// log file its name ("<name>.log"), and the logger outlives the objects that use it until the one
// whose name it bears is destroyed. The objects run on whatever thread the host calls them from,
// so they never hold on to the logger: every use goes through ObjectLog().

#include "platform/log/TLogFile.h"
#include "runtime/complus/ServerObject.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::objects {

class TTalvo_CustomMtsAutoObjectTalvo : public ServerObject {
public:
    TTalvo_CustomMtsAutoObjectTalvo();
    ~TTalvo_CustomMtsAutoObjectTalvo() override;
    TTalvo_CustomMtsAutoObjectTalvo(const TTalvo_CustomMtsAutoObjectTalvo&) = delete;
    TTalvo_CustomMtsAutoObjectTalvo& operator=(const TTalvo_CustomMtsAutoObjectTalvo&) = delete;

    // The thread's logger, created on first use. Never raises.
    TLogFile& ObjectLog();

    // Names the object and, unless the thread's logger already has a name, the logger too.
    void SetComponentName(std::string_view name);

    std::string ComponentName;

    // How many objects of the library live now (the host may unload the library at 0).
    static std::size_t LiveObjects() noexcept;
};

// The calling thread's logger as the server objects keep it; nullptr when none has been made yet.
TLogFile* ThreadObjectLog();

} // namespace kv::objects
