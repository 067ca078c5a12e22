#pragma once
// The current-data context the log-on server hands the data routing (method 57): the current data
// (its component name) and the list of data objects the routing refreshes after a write. The data
// objects of a program live in that program, not in kvlogond: here there is no current data (an
// empty component name) and the list holds nothing, so Find answers Empty and Remove and Clear
// have nothing to drop.

#include "runtime/com/DispatchTable.h"
#include "runtime/variant/Object.h"

namespace kv::logond {

class LogOnDataContext : public DispatchObject, public Object {
public:
    std::string className() const override { return "LogOnDataContext"; }

protected:
    const DispatchTable& dispatchTable() const noexcept override;
};

// ComponentName.
class LogOnCurrentData : public DispatchObject, public Object {
public:
    std::string className() const override { return "LogOnCurrentData"; }

protected:
    const DispatchTable& dispatchTable() const noexcept override;
};

// Find, Remove, Clear.
class LogOnDataList : public DispatchObject, public Object {
public:
    std::string className() const override { return "LogOnDataList"; }

protected:
    const DispatchTable& dispatchTable() const noexcept override;
};

} // namespace kv::logond
