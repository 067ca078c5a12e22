#pragma once
// The platform's catalogue exception: raised with a component, a method, a message code and the
// message's "~" parameters, it carries the result the catalogue makes of them, and its message is
// that result's Message. The installation is not known where it is raised, so the catalogue is the
// one of the installation the running module belongs to ("NOHAYLLAVE").

#include "platform/result/TVarResult.h"
#include "runtime/core/Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class ETalvo : public Exception {
public:
    // Raises the system-information gateway's error when the installation cannot be resolved.
    ETalvo(const std::string& Component, const std::string& Method, std::int32_t Code, const std::string& Params);

    // Never null. Copies of the exception share it.
    const std::shared_ptr<const TVarResult>& Result() const noexcept { return result_; }

    const char* ClassName() const noexcept override { return "ETalvo"; }
    bool InheritsFrom(std::string_view name) const noexcept override
    {
        return sameName(name, "ETalvo") || Exception::InheritsFrom(name);
    }

private:
    explicit ETalvo(std::shared_ptr<const TVarResult> result);
    std::shared_ptr<const TVarResult> result_;
};

} // namespace kv
