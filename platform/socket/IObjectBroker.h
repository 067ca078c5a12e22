#pragma once
// Chooses the computer a connection reaches when its address is not fixed, and learns which
// computers answered. A broker that has no computer left to offer raises.

#include "runtime/com/Guid.h"

#include <string>

namespace kv {

class IObjectBroker {
public:
    virtual ~IObjectBroker() = default;
    virtual std::string GetComputerForGUID(const Guid& clsid) = 0;
    virtual std::string GetComputerForProgID(const std::string& progId) = 0;
    // The port to use on `computer`; 0 or less keeps the connection's own.
    virtual int GetPortForComputer(const std::string& computer) = 0;
    virtual void SetConnectStatus(const std::string& computer, bool success) = 0;
};

} // namespace kv
