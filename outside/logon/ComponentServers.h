#pragma once
// Where the application servers of the logical components are: the [Components] section of
// kvlogond's ini, one line per component, NAME=CLSID,ProgId, e.g.
//
//   ADM_PROC={3F2A9C51-7B4E-4D0A-9E61-2C8B5D7A41F3},KvAdmProc.Procesos
//
// Names compare ignoring ASCII case, class ids ignoring case. A component not listed has no
// server: the log-on server answers it an empty class id.

#include "runtime/com/Guid.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::logond {

struct ComponentServer {
    std::string name;     // upper case
    Guid clsid;
    std::string progId;   // the class's server name
};

class ComponentServers {
public:
    ComponentServers() = default;
    // From the section's (name, value) pairs; ELogOnSettings naming the line for a value that is
    // not "CLSID,ProgId" with a well-formed class id and a program id.
    static ComponentServers Parse(const std::vector<std::pair<std::string, std::string>>& lines);

    // The class id of the component's server as braced upper-case text; empty when not listed.
    std::string ServerGuidOf(std::string_view component) const;
    // The program id of the class; empty for a class id no component names.
    std::string ServerNameOf(std::string_view clsid) const;
    bool empty() const noexcept { return servers_.empty(); }

private:
    std::vector<ComponentServer> servers_;
};

} // namespace kv::logond
