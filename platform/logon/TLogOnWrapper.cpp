/*
 * Wraps the log-on server's dispatch object. Invoke checks each id and argument count against the
 * method table, then either hands the call on or runs one of the five data operations itself.
 * Handed-on calls that succeed track whether the session is signed off. Close, also run by the
 * destructor, then skips LogOff when the last such call already was one. After Close the inner
 * object is gone, and every later call fails with the closed-session text. ClientDescriptor asks
 * the company object for its descriptor and caches the answer.
 */
#include "platform/logon/TLogOnWrapper.h"

#include "platform/log/TLogFile.h"
#include "platform/logon/CoLogOn.h"
#include "platform/logon/LateCalls.h"
#include "platform/logon/LogOnMethods.h"
#include "runtime/core/Exceptions.h"

#include <stdexcept>

namespace kv::logon {

namespace {

constexpr std::string_view kSource = "TLogOnWrapper";
constexpr std::string_view kClosed = "La sesión con el servidor de logueo está cerrada";

// Fills the exception info only when the caller gave one. DISP_E_EXCEPTION tells the caller to
// read the text from it.
HResult failed(ExcepInfo* excep, const std::string& text) noexcept
{
    if (excep) {
        excep->source = std::string(kSource);
        excep->description = text;
        excep->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}

} // namespace

TLogOnWrapper::TLogOnWrapper(std::shared_ptr<IDispatchObj> inner) : inner_(std::move(inner))
{
    if (!inner_) throw std::invalid_argument("TLogOnWrapper needs the log-on server's object");
}

std::shared_ptr<TLogOnWrapper> TLogOnWrapper::Create() { return std::make_shared<TLogOnWrapper>(CoLogOn()); }

TLogOnWrapper::~TLogOnWrapper()
{
    // Close can raise from the LogOff call, and a destructor must not throw. So the failure is
    // logged, and a failure of the logging itself is swallowed too.
    try {
        Close();
    } catch (const std::exception& e) {
        try {
            (log_ ? *log_ : LogFile()).WriteException(ltFail, "TLogOnWrapper.Destroy", e);
        } catch (...) {
        }
    } catch (...) {
    }
}

void TLogOnWrapper::Close()
{
    // Let go of the server before the call, so that a failing sign-off is never tried twice.
    const std::shared_ptr<IDispatchObj> inner = std::move(inner_);
    if (inner && !signedOff_) CallById(*inner, method::LogOff);
}

HResult TLogOnWrapper::GetIDsOfNames(std::string_view name, DispId& id) const noexcept
{
    id = LogOnMethodNumber(name);
    return id == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
}

HResult TLogOnWrapper::Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                              ExcepInfo* excep) noexcept
{
    // The checks run in order: unknown id, wrong argument count, closed session. A handed-on call
    // leaves its kind to the server. An own operation accepts only a method call or a property
    // get.
    const LogOnMethod* row = FindLogOnMethod(id);
    if (!row) return DISP_E_MEMBERNOTFOUND;
    // The table's arguments count is used, not its words: Apply must arrive with exactly 4
    // variants, not 7.
    if (args.size() != row->arguments) return DISP_E_BADPARAMCOUNT;
    if (!inner_) return failed(excep, std::string(kClosed));
    if (!row->own) return handOn(id, kind, args, result, excep);
    if ((kind & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0) return DISP_E_MEMBERNOTFOUND;
    try {
        Variant answer = ownOperation(*row, args);
        if (result) *result = std::move(answer);
        return S_OK;
    } catch (const std::exception& e) {
        return failed(excep, e.what());
    } catch (...) {
        return failed(excep, "Unknown failure");
    }
}

HResult TLogOnWrapper::handOn(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                              ExcepInfo* excep) noexcept
{
    const HResult hr = inner_->Invoke(id, kind, args, result, excep);
    // Only a successful call moves the flag, so a failed LogOff leaves the session counted as open
    // for Close.
    if (Succeeded(hr)) {
        // The methods before LogOff sign on, switch company or reconnect: a session to end again.
        if (id == method::LogOff) signedOff_ = true;
        else if (id < method::LogOff) signedOff_ = false;
    }
    return hr;
}

Variant TLogOnWrapper::innerCall(DispId id, std::initializer_list<Variant> args)
{
    if (!inner_) throw Exception(std::string(kClosed));
    return CallById(*inner_, id, args);
}

std::string TLogOnWrapper::ClientDescriptor()
{
    // An empty descriptor is asked for again on the next call, so a session without a company
    // keeps retrying. A closed wrapper returns whatever is cached.
    if (clientDescriptor_.empty() && inner_) {
        if (const auto company = DispatchOf(innerCall(method::GetCompany)))
            clientDescriptor_ = TextOf(CallById(*company, company_method::ClientDescriptor));
    }
    return clientDescriptor_;
}

} // namespace kv::logon
