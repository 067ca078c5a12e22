#pragma once
// What the server database connection asks for the session's connection string: the
// session-manager record of the component that owns the connection (platform/session), or a
// test's own answer.

#include "runtime/variant/Variant.h"

#include <string>

namespace kv::ado {

class ConnectionStringSource {
public:
    virtual ~ConnectionStringSource() = default;
    // `shaped`: the data-shaping form of the string. `vresult` receives the call's result (empty on
    // success). An empty `text` means the session has no connection; a failure raises.
    virtual void GetCurrentConnectionString(bool shaped, std::string& text, Variant& vresult) = 0;
};

} // namespace kv::ado
