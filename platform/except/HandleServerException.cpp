/*
 * Takes a failure caught in a server method, logs an entry line for it and fills VResult through
 * TExceptionDriver. It falls back to fixed results when there is no installation key or when the
 * conversion itself throws. WriteEntryLine picks the logger. The two HandleServerException
 * overloads share one path once AsPlatformException has turned the caught object into a platform
 * Exception.
 */
#include "platform/except/HandleServerException.h"

#include "platform/except/CatalogueResult.h"
#include "platform/except/InstallationKey.h"
#include "platform/except/TExceptionDriver.h"
#include "platform/log/TLogFile.h"
#include "runtime/delphi/Delphi.h"

namespace kv {

namespace {

constexpr const char* kEntryLine =
    "LLave: %-20s - Proceso: %-20s - Componente: %-20s - Usuario: %-20s - Empresa: %-20s - Terminal: %-20s - ";
constexpr const char* kCentralFailure =
    "Error en la creación de la excepción. #13#10 Mensaje original: Código (%d) - %s.";
constexpr const char* kUnknownFault = "Excepción desconocida";

// With UseProcessLog the shared LogFile() takes the line; otherwise a TLogFile made for this call
// and named after Component does; with neither, nothing is written.
void WriteEntryLine(TLogType kind, const std::string& key, const std::string& User, const std::string& Company,
                    const std::string& Terminal, const std::string& Component, const std::string& Method,
                    const Exception& E, bool UseProcessLog)
{
    // The format's fields are key, process, component, user, company and terminal in that order,
    // so Method fills the process slot.
    const std::string line = Format(kEntryLine, {key, Method, Component, User, Company, Terminal});
    if (UseProcessLog) {
        LogFile().WriteException(kind, line, E);
    } else if (!Component.empty()) {
        TLogFile log;
        log.ProcessId = Component;
        log.SetFileName(Component + ".log");
        log.WriteException(kind, line, E);
    }
}

} // namespace

void ExceptionToVResult(const std::string& Key, const std::string& User, const std::string& Company,
                        const std::string& Terminal, const std::string& Component, const std::string& Method,
                        const Exception& E, bool UseProcessLog, bool RecordEventT, bool RecordEventL,
                        bool RecordEventS, Variant& VResult)
{
    TExceptionDriver driver(Key, E);
    driver.GenerarVResult(User, Company, VResult, UseProcessLog, RecordEventT, RecordEventL, RecordEventS, Method,
                          Component, Terminal);
}

void HandleServerException(const std::string& Key, const std::string& User, const std::string& Company,
                           const std::string& Terminal, const std::string& Component, const std::string& Method,
                           const Exception& E, bool UseProcessLog, bool RecordEventT, bool RecordEventL,
                           bool RecordEventS, Variant& VResult)
{
    // An empty key is handled like kNoKey: the line goes out as the event-viewer kind and the
    // result is the generic code 1000 carrying E's message, without the driver.
    if (Key.empty() || Key == kNoKey) {
        WriteEntryLine(ltEventViewer, kNoKey, User, Company, Terminal, Component, Method, E, UseProcessLog);
        VResultToVariant(kNoKey, Component, Method, 1000, E.Message(), "", VResult);
        return;
    }
    std::string failure;
    // Anything the logger or the driver throws is caught here and turned into the fixed failure
    // result below, instead of leaving the handler.
    try {
        WriteEntryLine(ltError, Key, User, Company, Terminal, Component, Method, E, UseProcessLog);
        ExceptionToVResult(Key, User, Company, Terminal, Component, Method, E, UseProcessLog, RecordEventT,
                           RecordEventL, RecordEventS, VResult);
        return;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = kUnknownFault;
    }
    try {
        // The failure result is written to VResult before the ltFail line is logged, so a logger
        // that throws leaves the result in place; E's message is formatted into the fixed text
        // with code 0, and the thrown text is passed with it.
        FixedFailureResult(Format(kCentralFailure, {0, E.Message()}), failure, Method, Component)->ToVResult(VResult);
        WriteEntryLine(ltFail, Key, User, Company, Terminal, Component, Method, E, UseProcessLog);
    } catch (...) {
        // The result is set; a logger that cannot be had does not change it.
    }
}

void HandleServerException(const std::string& Key, const std::string& User, const std::string& Company,
                           const std::string& Terminal, const std::string& Component, const std::string& Method,
                           std::exception_ptr E, bool UseProcessLog, bool RecordEventT, bool RecordEventL,
                           bool RecordEventS, Variant& VResult)
{
    // `error` keeps the converted exception alive for the whole call, since it may point into the
    // caught object.
    const auto error = AsPlatformException(std::move(E));
    HandleServerException(Key, User, Company, Terminal, Component, Method, *error, UseProcessLog, RecordEventT,
                          RecordEventL, RecordEventS, VResult);
}

std::shared_ptr<const Exception> AsPlatformException(std::exception_ptr error)
{
    // Copying the exception_ptr into shared storage lets the answer for a kv::Exception point at
    // the thrown object itself without copying it.
    auto keep = std::make_shared<std::exception_ptr>(error);
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Exception& e) {
        return std::shared_ptr<const Exception>(keep, &e);   // lives as long as the exception_ptr
    } catch (const std::bad_alloc& e) {
        return std::make_shared<EOutOfMemory>(e.what());
    } catch (const std::exception& e) {
        return std::make_shared<Exception>(e.what());
    } catch (...) {
    }
    // This is reached for a null `error` and for throws of types that are not std::exception.
    return std::make_shared<Exception>(kUnknownFault);
}

} // namespace kv
