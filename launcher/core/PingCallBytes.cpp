/*
 * Writes the ping call as bytes and checks an answer's bytes. The call is the magic text and
 * format byte, the library, service and operation as length-prefixed strings, the bytes 0 and 2,
 * and two parameters, each a name, a kind byte and length-prefixed bytes. The answer must be
 * exactly a header and its message.
 */
#include "launcher/core/PingCallBytes.h"

#include "runtime/text/Text.h"

#include <cstdint>

namespace kv::launcher {
namespace {

constexpr std::string_view kMagic = "KVRB";
constexpr char kFormat = 1;
constexpr std::size_t kMaxMessage = 64 * 1024;

void putU32(std::string& out, std::uint32_t value)
{
    // Most significant byte first: 0x00000102 gives 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void putString(std::string& out, std::string_view text)
{
    // The prefix counts bytes, so "ping" is written as 00 00 00 04 followed by its four letters.
    putU32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

void putParameter(std::string& out, std::string_view name, char kind, std::string_view bytes)
{
    putString(out, name);
    out.push_back(kind);
    putString(out, bytes);
}

} // namespace

std::string EncodePingCall(std::string_view version, std::string_view data)
{
    std::string out(kMagic);
    out.push_back(kFormat);
    putString(out, "brpingLibrary");
    putString(out, "ruvavaRizodov");
    putString(out, "ping");
    out.push_back(0);
    out.push_back(2);
    putParameter(out, "Version", 1, version);
    // The data goes as UTF-16LE, so its prefix counts two bytes per UTF-16 unit, not characters.
    putParameter(out, "Data", 2, text::utf8ToUtf16Le(data));
    return out;
}

std::optional<PingAnswer> DecodePingAnswer(std::string_view bytes)
{
    // 10 bytes: magic 4, format 1, status 1, length 4.
    constexpr std::size_t head = 4 + 1 + 1 + 4;
    if (bytes.size() < head || bytes.substr(0, 4) != kMagic || bytes[4] != kFormat) return std::nullopt;
    const auto status = static_cast<std::uint8_t>(bytes[5]);
    std::uint32_t length = 0;
    for (std::size_t i = 6; i < head; ++i) length = (length << 8) | static_cast<std::uint8_t>(bytes[i]);
    // The length must match exactly what follows the header, so extra or missing bytes are
    // refused. For example, "ok" needs length 2 and 12 bytes in all. A status above 1 or a message
    // over 64 KiB is refused too.
    if (status > 1 || length > kMaxMessage || length != bytes.size() - head) return std::nullopt;
    return PingAnswer{status == 0, std::string(bytes.substr(head))};
}

} // namespace kv::launcher
