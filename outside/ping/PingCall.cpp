/*
 * Decodes the usage ping's binary call and encodes its answer. A Reader walks a view over the
 * message: each read consumes bytes from the front and fails, consuming nothing, when too few
 * remain. Integers are big-endian, and strings are a u32 length followed by that many bytes,
 * capped at kMaxString. DecodeCall reads the magic, the version, three names and a u16 parameter
 * count, then each parameter's name, kind byte and raw value, converting wide text from UTF-16LE;
 * it refuses trailing bytes. EncodeAnswer writes the same magic and version, then a status byte
 * and a length-prefixed message.
 */
#include "outside/ping/PingCall.h"

#include "runtime/text/Text.h"

namespace kv::ping {
namespace {

// Reads the message front to back; any read past the end or over a cap fails the whole message.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    // Fails without consuming anything when fewer than count bytes remain, so a lying length never
    // over-reads; out views the caller's buffer, which must outlive it.
    bool bytes(std::size_t count, std::string_view& out)
    {
        if (count > rest_.size()) return false;
        out = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return true;
    }
    bool u8(std::uint8_t& out)
    {
        std::string_view b;
        if (!bytes(1, b)) return false;
        out = static_cast<std::uint8_t>(b[0]);
        return true;
    }
    bool u16(std::uint16_t& out)
    {
        std::string_view b;
        if (!bytes(2, b)) return false;
        // Big-endian: the bytes 0x01 0x02 give 0x0102 = 258.
        out = static_cast<std::uint16_t>((std::uint8_t(b[0]) << 8) | std::uint8_t(b[1]));
        return true;
    }
    bool u32(std::uint32_t& out)
    {
        std::string_view b;
        if (!bytes(4, b)) return false;
        out = 0;
        // Shifts each byte in, most significant first; 00 00 01 00 gives 256.
        for (char c : b) out = (out << 8) | std::uint8_t(c);
        return true;
    }
    bool string(std::string& out)
    {
        std::uint32_t length = 0;
        std::string_view b;
        // A length over kMaxString fails even when that many bytes remain; the prefix is consumed
        // either way, which is harmless because any failure ends decoding.
        if (!u32(length) || length > kMaxString || !bytes(length, b)) return false;
        out.assign(b);
        return true;
    }
    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// The same big-endian layout that Reader::u32 reads.
void appendU32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

} // namespace

// A linear scan that returns the first parameter with the name, so a later duplicate is never
// found; it returns nullptr when the name is absent, and the pointer goes stale if parameters
// changes.
const CallParameter* RemoteCall::parameter(std::string_view name) const
{
    for (const auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

std::optional<RemoteCall> DecodeCall(std::string_view bytes, std::string& why)
{
    Reader in(bytes);
    std::string_view magic;
    std::uint8_t version = 0;
    // A message too short for the magic and a mismatched magic or version both give this same
    // reason.
    if (!in.bytes(kMagic.size(), magic) || magic != kMagic || !in.u8(version) || version != kFormatVersion) {
        why = "not a call of format 1";
        return std::nullopt;
    }
    RemoteCall call;
    std::uint16_t count = 0;
    if (!in.string(call.library) || !in.string(call.service) || !in.string(call.operation) || !in.u16(count)) {
        why = "truncated call header";
        return std::nullopt;
    }
    // Checked before any parameter is read, so a count of 0xFFFF is refused without looping.
    if (count > kMaxParameters) {
        why = "too many parameters";
        return std::nullopt;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        CallParameter p;
        std::uint8_t kind = 0;
        std::string raw;
        if (!in.string(p.name) || !in.u8(kind) || !in.string(raw)) {
            why = "truncated parameter";
            return std::nullopt;
        }
        if (kind == std::uint8_t(ParameterKind::Text)) {
            p.kind = ParameterKind::Text;
            p.value = std::move(raw);
        } else if (kind == std::uint8_t(ParameterKind::WideText) && raw.size() % 2 == 0) {
            p.kind = ParameterKind::WideText;
            p.value = text::utf16LeToUtf8(raw);
        } else {
            why = "bad parameter kind";
            return std::nullopt;
        }
        call.parameters.push_back(std::move(p));
    }
    // A whole, valid call followed by even one extra byte is refused.
    if (!in.atEnd()) {
        why = "bytes after the call";
        return std::nullopt;
    }
    return call;
}

std::string EncodeAnswer(bool done, std::string_view message)
{
    std::string out(kMagic);
    out.push_back(static_cast<char>(kFormatVersion));
    // Status byte 0 means done and 1 anything else; EncodeAnswer(true, "") gives KVRB, version 1,
    // status 0 and a zero length, ten bytes in all.
    out.push_back(done ? 0 : 1);
    const std::string_view capped = message.substr(0, kMaxString);
    appendU32(out, static_cast<std::uint32_t>(capped.size()));
    out.append(capped);
    return out;
}

} // namespace kv::ping
