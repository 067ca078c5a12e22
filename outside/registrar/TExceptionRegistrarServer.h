#pragma once
// The stand-in for the exception-registration server: every registration becomes one line appended
// to a log file (created owner-only), under an exclusive lock so that several processes can share
// it. A line holds the time and the call's arguments in their order, separated by tabs; CR, LF, NUL
// and tab inside a value become blanks, so a value can never add a line or a field.
//
//   2024/03/05 14:07:09:042<TAB>Key<TAB>User<TAB>Terminal<TAB>Company<TAB>T<TAB>16<TAB>Component
//   <TAB>Method<TAB>Message<TAB>NativeMessage<TAB>1000 CR LF

#include "platform/except/ExceptionRegistrar.h"

#include <filesystem>
#include <string>

namespace kv::registrar {

class TExceptionRegistrarServer final : public IExceptionRegistrar {
public:
    explicit TExceptionRegistrarServer(std::filesystem::path logFile) : logFile_(std::move(logFile)) {}

    // S_OK with an Empty VResult; E_FAIL when the line cannot be written whole.
    std::int32_t RegisterException(const std::string& Key, const std::string& User, const std::string& Terminal,
                                   const std::string& Company, const std::string& EventType, std::int32_t ErrorType,
                                   const std::string& Component, const std::string& Method, const std::string& Message,
                                   const std::string& NativeMessage, std::int32_t ErrorCode, Variant& VResult) override;

    const std::filesystem::path& LogFile() const noexcept { return logFile_; }

private:
    std::filesystem::path logFile_;
};

// "Registrar/Excepciones.log" in the machine's common data folder.
std::filesystem::path DefaultRegistrationLog();
// Registers the class for this process, writing to `logFile`. The server host and the launcher
// call this at start-up; until then registrations fail as for a class that is not installed.
void InstallExceptionRegistrar(std::filesystem::path logFile = DefaultRegistrationLog());

} // namespace kv::registrar
