#pragma once
// The platform's catalogue exception as the server database connection raises it: component,
// method, message code and the message's parameters. It answers the class name "ETalvo", so
// handlers that map failures by class name already treat it as the catalogue exception; the message
// text here is a plain one until the catalogue lookup takes its place.

#include "runtime/core/Exceptions.h"

#include <cstdint>
#include <string>

namespace kv::ado {

class ETalvo : public Exception {
public:
    ETalvo(std::string component, std::string method, std::int32_t code, std::string params)
        : Exception(component + "." + method + ": error " + std::to_string(code) + (params.empty() ? "" : " (" + params + ")")),
          component_(std::move(component)), method_(std::move(method)), code_(code), params_(std::move(params))
    {
    }
    const std::string& Component() const noexcept { return component_; }
    const std::string& Method() const noexcept { return method_; }
    std::int32_t Code() const noexcept { return code_; }
    const std::string& Params() const noexcept { return params_; }

    const char* ClassName() const noexcept override { return "ETalvo"; }
    bool InheritsFrom(std::string_view name) const noexcept override
    {
        return sameName(name, "ETalvo") || Exception::InheritsFrom(name);
    }

private:
    std::string component_;
    std::string method_;
    std::int32_t code_;
    std::string params_;
};

} // namespace kv::ado
