#pragma once
// A late-bound object answered by a script, for the log-on tests: one handler per dispatch id,
// every call recorded with its arguments in natural order. A handler that raises answers
// DISP_E_EXCEPTION with its text; an id without a handler is DISP_E_MEMBERNOTFOUND. Locked, so a
// server thread may call it while the test reads.

#include "runtime/com/DispatchArgs.h"
#include "runtime/com/IDispatchObj.h"
#include "runtime/variant/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv::logon::testing {

class ScriptedDispatch : public Object, public IDispatchObj {
public:
    struct Call {
        DispId id;
        std::uint16_t kind;
        std::vector<Variant> args;   // natural order, values read through references
        std::vector<bool> byRef;
    };
    using Handler = std::function<Variant(const DispatchArgs& args)>;

    explicit ScriptedDispatch(std::string name = "Scripted") : name_(std::move(name)) {}

    ScriptedDispatch& on(DispId id, Handler handler);
    ScriptedDispatch& answer(DispId id, Variant value);
    ScriptedDispatch& named(std::string name, DispId id);

    std::vector<Call> calls() const;
    std::vector<DispId> ids() const;
    int count(DispId id) const;

    std::string className() const override { return name_; }
    HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept override;
    HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept override;

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::map<DispId, Handler> handlers_;
    std::map<std::string, DispId> names_;
    std::vector<Call> calls_;
};

inline std::shared_ptr<ScriptedDispatch> scripted(std::string name = "Scripted")
{
    return std::make_shared<ScriptedDispatch>(std::move(name));
}

} // namespace kv::logon::testing
