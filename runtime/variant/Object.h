#pragma once
// The base of every object a variant can hold (the IDispatch / IUnknown of the platform). A variant
// holds an object by shared reference: copying the variant shares the object, it never copies it.
// Late binding (dispatch ids, invoke) lives in the COM layer, on classes derived from this one.

#include <memory>
#include <string>

namespace kv {

class Object {
public:
    virtual ~Object() = default;
    // The class name the object answers for logs and type checks ("Recordset", "TDataDispatch").
    virtual std::string className() const = 0;

protected:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
};

using ObjectRef = std::shared_ptr<Object>;

} // namespace kv
