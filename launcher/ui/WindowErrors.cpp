/*
 * Keeps one process-wide handler that windows hand their failures to, and builds the text of error
 * boxes from a message and kind, a TVarResult or an exception_ptr. Describe rethrows a failure to
 * read its message and kind; the box texts and the log line are both built from that.
 */
#include "launcher/ui/WindowErrors.h"

#include "launcher/core/LostConnection.h"
#include "platform/log/TLogFile.h"
#include "platform/result/TVarResult.h"
#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace kv::launcher {

namespace {

constexpr const char* NoDescriptionText = "Se produjo un error sin descripción (%s).";
constexpr const char* UnknownKind = "excepción desconocida";
// The catalogue's row for a failure of a kind it does not know.
constexpr std::int32_t UncataloguedCode = 0;

// A function-local static is built on first use, so setting the handler does not depend on the
// order in which static objects are initialised.
WindowErrorHandler& handler()
{
    static WindowErrorHandler current;
    return current;
}

std::string TypeName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates the name with malloc, so std::free releases it. When demangling
    // fails, status is nonzero and the raw name is used instead.
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

struct Described {
    std::string message;
    std::string kind;
};

// The platform's Exception is tried first so its ClassName names it. A throw of any other type
// gives an empty message and UnknownKind.
Described Describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return {e.Message(), e.ClassName()};
    } catch (const std::exception& e) {
        return {e.what(), TypeName(typeid(e))};
    } catch (...) {
        return {{}, UnknownKind};
    }
}

} // namespace

void SetWindowErrorHandler(WindowErrorHandler newHandler)
{
    handler() = std::move(newHandler);
}

bool HandleWindowError(QObject* receiver, std::exception_ptr error)
{
    // A copy is taken so that a handler that calls SetWindowErrorHandler while running does not
    // destroy itself mid-call.
    const WindowErrorHandler current = handler();
    if (!current)
        return false;
    current(receiver, error);
    return true;
}

std::string ErrorBoxText(const std::string& message, const std::string& kind)
{
    if (!text::trim(message).empty())
        return message;
    std::string shown = NoDescriptionText;
    shown.replace(shown.find("%s"), 2, kind.empty() ? std::string(UnknownKind) : kind);
    return shown;
}

std::string ResultBoxText(const TVarResult& result, const std::string& kind)
{
    if (text::trim(result.Message).empty()) return ErrorBoxText(result.NativeMessage, kind);
    const std::string native = text::trim(result.NativeMessage);
    // With ErrorCode 0, Message "A" and native "B", the result is "A\n\nB". A catalogued code, an
    // empty native text or a native text equal to the message shows "A" only.
    if (result.ErrorCode != UncataloguedCode || native.empty() || native == text::trim(result.Message))
        return result.Message;
    return result.Message + "\n\n" + native;
}

std::string ErrorBoxText(std::exception_ptr error)
{
    const Described described = Describe(error);
    // A call over a connection that is gone fails with the system's English words for it.
    if (IsLostConnection(described.message)) return LostConnectionNotice;
    return ErrorBoxText(described.message, described.kind);
}

void LogWindowError(std::exception_ptr error, const std::string& where)
{
    // Both Describe and the log write run inside the try.
    try {
        const Described described = Describe(error);
        LogFile().WriteLog(ltError, where + " (Excepción: " + described.kind + " - " + described.message + ")");
    } catch (...) {
        // A log that can't be written must not hide the box.
    }
}

} // namespace kv::launcher
