#pragma once
// The log-on server as the launcher holds it: an automation object of our own that answers every
// method of ILogOn by number, hands 67 of them to the log-on server's object (`Inner`) unchanged,
// and carries out the five data operations itself by routing each to the application server of
// the component that serves it (a connection per call, freed on every path).
//
// A call is checked against the method table first: a number outside 1..72 is
// DISP_E_MEMBERNOTFOUND, a wrong argument count DISP_E_BADPARAMCOUNT; nothing reaches `Inner`
// then. Names are answered from the method table (the named methods of LogOnMethods.h), which
// stands in for a type library.
//
// Close() signs off through method 14 once, unless the caller's own LogOff (handed on) already
// ended the session and nothing signed on since; the destructor closes when nobody did and only
// logs a failure.

#include "platform/logon/LogOnMethodTable.h"
#include "runtime/com/IDispatchObj.h"
#include "runtime/variant/Object.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kv {
class TComponentConnectionBR;
class TLogFile;
}

namespace kv::logon {

class TLogOnWrapper : public Object, public IDispatchObj {
public:
    // Wraps the log-on server's object; `inner` must not be null.
    explicit TLogOnWrapper(std::shared_ptr<IDispatchObj> inner);
    // Over this account's log-on server (CoLogOn); raises when it cannot be reached.
    static std::shared_ptr<TLogOnWrapper> Create();
    ~TLogOnWrapper() override;
    TLogOnWrapper(const TLogOnWrapper&) = delete;
    TLogOnWrapper& operator=(const TLogOnWrapper&) = delete;

    std::string className() const override { return "TLogOnWrapper"; }

    HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept override;
    HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept override;

    // Signs off (method 14 of `Inner`) unless the session is already ended, and lets `Inner` go;
    // later calls do nothing. A failure of the sign-off raises, and `Inner` is let go all the same.
    void Close();
    bool Closed() const noexcept { return inner_ == nullptr; }

    // The session's client descriptor, cached once the log-on server gives one (empty before).
    std::string ClientDescriptor();

    // The logger the data operations write to (not owned); the caller's LogFile() when none is set.
    void SetLogFile(TLogFile* log) noexcept { log_ = log; }

private:
    // The five data operations; `args` in the wire's order.
    Variant GetData(std::span<Variant> args);
    Variant Apply(std::span<Variant> args);
    Variant GetDataPageEx(std::span<Variant> args);
    Variant GetDataPageXML(std::span<Variant> args);
    Variant Execute(std::span<Variant> args);

    // One data operation as routed: its name in the log, whether it writes, how its component is
    // found, the mode ServerGuidOf is asked with, and the application server's call.
    struct RoutedCall {
        std::string_view operation;
        bool writing;
        std::function<std::string()> component;
        std::int32_t mode;
        std::string_view remoteName;
        std::vector<Variant> arguments;   // after the client descriptor
        bool refresh;                      // RefreshProvider after the call
    };

    Variant ownOperation(const LogOnMethod& row, std::span<Variant> args);
    Variant routed(const RoutedCall& call);
    void ConfigureConnection(TComponentConnectionBR& connection, const std::string& componentName, std::int32_t mode);
    void RefreshProvider(const std::string& componentName);
    std::shared_ptr<IDispatchObj> dataContext();
    std::string currentComponentName();
    HResult handOn(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept;
    Variant innerCall(DispId id, std::initializer_list<Variant> args = {});

    std::shared_ptr<IDispatchObj> inner_;
    std::string clientDescriptor_;
    TLogFile* log_ = nullptr;
    bool signedOff_ = false;   // the last sign-on or sign-off handed on was a LogOff
};

} // namespace kv::logon
