#pragma once
// The central routine server methods call from their exception handlers: writes the entry line to
// a log, converts the exception with TExceptionDriver and answers the error result in `VResult`
// (left Empty when the exception yields none: EAbort, EExternalException, EAutoDestroy). Without
// an installation key ("" or "NOHAYLLAVE") it only logs and makes the generic result 1000.
//
// UseProcessLog: log to the caller's logger (LogFile()); otherwise, with a Component, to a
// "<Component>.log" logger set up by the Log.Ini section of that component, made for the line.
// It raises only when resolving "NOHAYLLAVE" fails at the system-information service.

#include "runtime/core/Exceptions.h"
#include "runtime/variant/Variant.h"

#include <exception>
#include <memory>
#include <string>

namespace kv {

void HandleServerException(const std::string& Key, const std::string& User, const std::string& Company,
                           const std::string& Terminal, const std::string& Component, const std::string& Method,
                           const Exception& E, bool UseProcessLog, bool RecordEventT, bool RecordEventL,
                           bool RecordEventS, Variant& VResult);

// The same for whatever `catch (...)` caught (std::current_exception()): see AsPlatformException.
void HandleServerException(const std::string& Key, const std::string& User, const std::string& Company,
                           const std::string& Terminal, const std::string& Component, const std::string& Method,
                           std::exception_ptr E, bool UseProcessLog, bool RecordEventT, bool RecordEventL,
                           bool RecordEventS, Variant& VResult);

void ExceptionToVResult(const std::string& Key, const std::string& User, const std::string& Company,
                        const std::string& Terminal, const std::string& Component, const std::string& Method,
                        const Exception& E, bool UseProcessLog, bool RecordEventT, bool RecordEventL,
                        bool RecordEventS, Variant& VResult);

// The platform exception `error` holds: a kv::Exception as it is, std::bad_alloc as EOutOfMemory,
// any other std::exception as Exception with its text, anything else (or nothing) as Exception
// "Excepción desconocida". The answer keeps `error` alive.
std::shared_ptr<const Exception> AsPlatformException(std::exception_ptr error);

} // namespace kv
