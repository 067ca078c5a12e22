/*
 * Records exception reports as one tab-separated line each in a log file. RegisterException writes
 * the time, five text fields, the error type, four more text fields and the error code. Each text
 * field has tabs, CR, LF and NUL turned into spaces, so it cannot split a column or a line, and
 * each line ends in CR LF. appendLine creates the folder if needed, appends with owner-only
 * permissions under an exclusive flock, and reports any failure, which RegisterException turns
 * into E_FAIL. InstallExceptionRegistrar registers a factory building servers for one log path;
 * DefaultRegistrationLog names Excepciones.log under the "Registrar" common data folder.
 */
#include "outside/registrar/TExceptionRegistrarServer.h"

#include "platform/app/TKvApplication.h"
#include "runtime/delphi/Delphi.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace kv::registrar {

namespace {

// COM-style results: 0 for success and 0x80004005 for failure, held as a signed 32-bit value.
constexpr std::int32_t S_OK = 0;
constexpr std::int32_t E_FAIL = static_cast<std::int32_t>(0x80004005u);

// Replacing tab as well keeps one value from shifting the columns after it.
std::string field(std::string_view value)
{
    std::string out(value);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0' || c == '\t')
            c = ' ';
    return out;
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool appendLine(const std::filesystem::path& file, const std::string& line)
{
    std::error_code ignored;
    // Errors are ignored here; if the folder still does not exist, open fails and the call returns
    // false.
    std::filesystem::create_directories(file.parent_path(), ignored);
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // flock serializes appends from every process using the file; if locking fails nothing is
    // written, and close releases the lock.
    bool written = ::flock(fd, LOCK_EX) == 0 && writeAll(fd, line);
    // close always runs, and a close failure also counts as not written.
    written = ::close(fd) == 0 && written;
    return written;
}

} // namespace

std::int32_t TExceptionRegistrarServer::RegisterException(
    const std::string& Key, const std::string& User, const std::string& Terminal, const std::string& Company,
    const std::string& EventType, std::int32_t ErrorType, const std::string& Component, const std::string& Method,
    const std::string& Message, const std::string& NativeMessage, std::int32_t ErrorCode, Variant& VResult)
{
    // In this format nn is minutes and zzz milliseconds.
    std::string line = FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", Now());
    for (std::string_view value : {std::string_view(Key), std::string_view(User), std::string_view(Terminal),
                                   std::string_view(Company), std::string_view(EventType)}) {
        line += '\t';
        line += field(value);
    }
    // ErrorType is a number, so it skips field.
    line += '\t' + std::to_string(ErrorType);
    for (std::string_view value : {std::string_view(Component), std::string_view(Method), std::string_view(Message),
                                   std::string_view(NativeMessage)}) {
        line += '\t';
        line += field(value);
    }
    line += '\t' + std::to_string(ErrorCode) + "\r\n";
    // VResult is reset to an empty Variant whether or not the write succeeds.
    VResult = Variant();
    return appendLine(logFile_, line) ? S_OK : E_FAIL;
}

std::filesystem::path DefaultRegistrationLog()
{
    return std::filesystem::path(TKvApplication::GetCommonDataFolder("Registrar")) / "Excepciones.log";
}

void InstallExceptionRegistrar(std::filesystem::path logFile)
{
    // The lambda owns its copy of the path and gives that path to each server it makes.
    RegisterExceptionRegistrarClass(
        [logFile = std::move(logFile)] { return std::make_unique<TExceptionRegistrarServer>(logFile); });
}

} // namespace kv::registrar
