/*
 * Handles one HTTP body for kvpingd. Handle decodes it with DecodeCall, checks the three names and
 * the exact two parameters, logs the ping through LogPing, and pairs an EncodeAnswer body with an
 * HTTP status. Undecodable bytes get 400; well-formed calls that are not the ping get 200 with a
 * refusal. Only a ping reaches the log and the configured status or failure text. LogPing holds
 * the service mutex while appending, so concurrent calls do not interleave lines.
 */
#include "outside/ping/PingService.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace kv::ping {
namespace {

// A value that reaches the log line cannot add a line or run on.
std::string logSafe(std::string_view text, std::size_t cap)
{
    // Truncates to cap bytes, then turns each control byte and DEL into a space; bytes at or above
    // 0x80 are kept, so UTF-8 passes through.
    std::string out(text.substr(0, cap));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

std::string utcNow()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    // 32 bytes hold the 20-character timestamp and its terminator.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

} // namespace

PingService::PingService(std::filesystem::path logFile, int status, std::string failText)
    : logFile_(std::move(logFile)), status_(status), failText_(std::move(failText))
{
}

PingAnswer PingService::Handle(std::string_view body)
{
    std::string why;
    const auto call = DecodeCall(body, why);
    // Only undecodable bytes get HTTP 400, and DecodeCall's reason goes into the answer message.
    if (!call) return {400, EncodeAnswer(false, "Mensaje no válido: " + why)};
    if (call->library != "brpingLibrary" || call->service != "ruvavaRizodov" || call->operation != "ping")
        return {200, EncodeAnswer(false, "Operación desconocida")};
    const CallParameter* version = call->parameter("Version");
    const CallParameter* data = call->parameter("Data");
    // The size check plus both lookups demand exactly one Version and one Data; a duplicate of
    // either makes the size 3 and is refused.
    if (call->parameters.size() != 2 || !version || version->kind != ParameterKind::Text || !data ||
        data->kind != ParameterKind::WideText)
        return {200, EncodeAnswer(false, "Parámetros no válidos para ping")};
    LogPing(*call);
    // failText_ wins over status_: the answer byte says failure with that text, while the HTTP
    // status is still status_.
    if (!failText_.empty()) return {status_, EncodeAnswer(false, failText_)};
    // Status 200 gives a done answer with an empty message; any other gives a failure such as
    // "Estado 503" under HTTP 503.
    return {status_, EncodeAnswer(status_ == 200, status_ == 200 ? "" : "Estado " + std::to_string(status_))};
}

void PingService::LogPing(const RemoteCall& call)
{
    // Handle calls this only after finding both parameters, so these lookups are not null-checked
    // here.
    const std::string& text = call.parameter("Data")->value;
    const std::string line = utcNow() + " ping version=" + logSafe(call.parameter("Version")->value, 64) +
                             " bytes=" + std::to_string(text.size()) + " keys=" + logSafe(KeyNames(text), 200);
    std::lock_guard lock(mutex_);
    // Owner-only whatever the umask, and never through a link planted in the log's place.
    const int fd = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    // If the log cannot be opened the line is dropped, and Handle still answers.
    if (fd < 0) return;
    const std::string whole = line + '\n';
    // Loops over partial writes and retries on EINTR; any other error or a zero-byte write
    // abandons the rest of the line.
    for (std::size_t done = 0; done < whole.size();) {
        const ssize_t n = ::write(fd, whole.data() + done, whole.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// Splits on CR LF and keeps the text before the first '=' of each line; "A=1\r\nB=x=y" gives
// "A,B", and a line without '=' adds nothing.
std::string KeyNames(std::string_view pingText)
{
    std::string names;
    while (!pingText.empty()) {
        const auto end = pingText.find("\r\n");
        const std::string_view line = pingText.substr(0, end);
        const auto equals = line.find('=');
        if (equals != std::string_view::npos) {
            if (!names.empty()) names += ',';
            names.append(line.substr(0, equals));
        }
        if (end == std::string_view::npos) break;
        // Skips the two separator bytes; when the text ends with CR LF the view becomes empty and
        // the loop stops.
        pingText.remove_prefix(end + 2);
    }
    return names;
}

} // namespace kv::ping
