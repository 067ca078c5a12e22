/*
 * Encodes and decodes the requests and answers exchanged with the system-information service as
 * compact binary messages. Each message starts with a four-byte magic and version 1. Integers are
 * big-endian and texts are a 32-bit length followed by bytes. Values are a 16-bit count of
 * entries, each with a name, a type byte and a payload for that type. Writer appends and Reader
 * checks bounds on every read; both report exceeded limits, truncation, unknown tags and leftover
 * bytes as EParserError through malformed. ExpectValue checks a decoded value by position, name
 * and type.
 */
#include "platform/sysinfo/RemoteMessage.h"

#include "runtime/core/Exceptions.h"

namespace kv::sysinfo {

namespace {

constexpr std::string_view kRequestMagic = "KVRQ";
constexpr std::string_view kAnswerMagic = "KVRS";
constexpr std::uint8_t kVersion = 1;

// Encoding and decoding both report problems with this same error type.
[[noreturn]] void malformed(const char* what)
{
    throw EParserError(std::string("Mensaje mal formado del servicio de información del sistema: ") + what);
}

class Writer {
public:
    void u8(std::uint8_t v) { out_ += static_cast<char>(v); }
    void u16(std::uint16_t v) { u8(static_cast<std::uint8_t>(v >> 8)); u8(static_cast<std::uint8_t>(v)); }
    // 0x01020304 is appended as 01 02 03 04.
    void u32(std::uint32_t v) { u16(static_cast<std::uint16_t>(v >> 16)); u16(static_cast<std::uint16_t>(v)); }
    void text(std::string_view s)
    {
        // Limits are enforced when writing too, so an encoded message never exceeds what
        // readValues and Reader accept.
        if (s.size() > kMaxText) malformed("texto demasiado largo");
        u32(static_cast<std::uint32_t>(s.size()));
        out_ += s;
    }
    void raw(std::string_view s) { out_ += s; }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    std::uint8_t u8()
    {
        if (pos_ >= in_.size()) malformed("mensaje truncado");
        return static_cast<std::uint8_t>(in_[pos_++]);
    }
    // Reading hi in its own statement fixes the order of the two bytes; inside one expression the
    // two calls would be unsequenced.
    std::uint16_t u16() { std::uint16_t hi = u8(); return static_cast<std::uint16_t>(hi << 8 | u8()); }
    std::uint32_t u32() { std::uint32_t hi = u16(); return hi << 16 | u16(); }
    std::string text()
    {
        const std::uint32_t n = u32();
        // Comparing n with the bytes left, rather than pos_ + n with the size, cannot overflow;
        // pos_ never passes the size, so the subtraction cannot wrap.
        if (n > kMaxText || n > in_.size() - pos_) malformed("longitud de texto no válida");
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    void expect(std::string_view magic)
    {
        // A message shorter than the magic yields a shorter substring and fails the comparison.
        if (in_.substr(0, magic.size()) != magic) malformed("cabecera desconocida");
        pos_ = magic.size();
        if (u8() != kVersion) malformed("versión desconocida");
    }
    void end() const
    {
        // Bytes left over after a complete message are refused rather than ignored.
        if (pos_ != in_.size()) malformed("bytes sobrantes");
    }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
};

void writeValues(Writer& w, const std::vector<RemoteValue>& values)
{
    if (values.size() > kMaxValues) malformed("demasiados valores");
    w.u16(static_cast<std::uint16_t>(values.size()));
    for (const auto& v : values) {
        w.text(v.name);
        w.u8(static_cast<std::uint8_t>(v.type));
        switch (v.type) {
        // The signed value travels as its 32-bit two's complement: -1 becomes FF FF FF FF, and
        // readValues casts it back.
        case ValueType::Integer: w.u32(static_cast<std::uint32_t>(v.integer)); break;
        case ValueType::Boolean: w.u8(v.boolean ? 1 : 0); break;
        case ValueType::String:
        // String and WideString share one encoding and differ only in the type byte.
        case ValueType::WideString: w.text(v.text); break;
        case ValueType::ServiceList:
            if (v.services.items().size() > kMaxServices) malformed("lista de servicios demasiado larga");
            w.u32(static_cast<std::uint32_t>(v.services.items().size()));
            for (const auto& s : v.services.items()) {
                w.text(s.Name);
                w.u8(s.Start ? 1 : 0);
            }
            break;
        }
    }
}

std::vector<RemoteValue> readValues(Reader& r)
{
    const std::uint16_t count = r.u16();
    if (count > kMaxValues) malformed("demasiados valores");
    // The count is bounded before the vector is sized, so a hostile count cannot force a large
    // allocation.
    std::vector<RemoteValue> values(count);
    for (auto& v : values) {
        v.name = r.text();
        const std::uint8_t type = r.u8();
        // Any byte is cast before the switch; values outside the enum reach default.
        switch (static_cast<ValueType>(type)) {
        case ValueType::Integer: v.integer = static_cast<std::int32_t>(r.u32()); break;
        case ValueType::Boolean: v.boolean = r.u8() != 0; break;
        case ValueType::String:
        case ValueType::WideString: v.text = r.text(); break;
        case ValueType::ServiceList: {
            const std::uint32_t n = r.u32();
            // The item count is bounded before the loop, and each item needs at least five more
            // bytes, so a short list fails at a read.
            if (n > kMaxServices) malformed("lista de servicios demasiado larga");
            for (std::uint32_t i = 0; i < n; ++i) {
                Service s;
                s.Name = r.text();
                s.Start = r.u8() != 0;
                v.services.Add(std::move(s));
            }
            break;
        }
        default: malformed("tipo de valor desconocido");
        }
        // The type is stored only after its payload has decoded.
        v.type = static_cast<ValueType>(type);
    }
    return values;
}

} // namespace

RemoteValue RemoteValue::Integer(std::string name, std::int32_t v)
{
    // Each factory sets the name, the type and only the field that type uses.
    RemoteValue r; r.name = std::move(name); r.type = ValueType::Integer; r.integer = v; return r;
}
RemoteValue RemoteValue::Boolean(std::string name, bool v)
{
    RemoteValue r; r.name = std::move(name); r.type = ValueType::Boolean; r.boolean = v; return r;
}
RemoteValue RemoteValue::String(std::string name, std::string v)
{
    RemoteValue r; r.name = std::move(name); r.type = ValueType::String; r.text = std::move(v); return r;
}
RemoteValue RemoteValue::WideString(std::string name, std::string v)
{
    RemoteValue r; r.name = std::move(name); r.type = ValueType::WideString; r.text = std::move(v); return r;
}
RemoteValue RemoteValue::Services(std::string name, ServiceList v)
{
    RemoteValue r; r.name = std::move(name); r.type = ValueType::ServiceList; r.services = std::move(v); return r;
}

RemoteAnswer RemoteAnswer::Failure(std::string errorClass, std::string message)
{
    RemoteAnswer a;
    a.failed = true;
    a.errorClass = std::move(errorClass);
    a.errorMessage = std::move(message);
    return a;
}

std::string EncodeRequest(const RemoteRequest& request)
{
    Writer w;
    w.raw(kRequestMagic);
    w.u8(kVersion);
    w.text(request.library);
    w.text(request.service);
    w.text(request.operation);
    writeValues(w, request.params);
    return w.take();
}

RemoteRequest DecodeRequest(std::string_view bytes)
{
    Reader r(bytes);
    r.expect(kRequestMagic);
    RemoteRequest request;
    request.library = r.text();
    request.service = r.text();
    request.operation = r.text();
    request.params = readValues(r);
    r.end();
    return request;
}

std::string EncodeAnswer(const RemoteAnswer& answer)
{
    Writer w;
    w.raw(kAnswerMagic);
    w.u8(kVersion);
    // Status 1 is followed by the error class and message, status 0 by the values.
    w.u8(answer.failed ? 1 : 0);
    if (answer.failed) {
        w.text(answer.errorClass);
        w.text(answer.errorMessage);
    } else {
        writeValues(w, answer.values);
    }
    return w.take();
}

RemoteAnswer DecodeAnswer(std::string_view bytes)
{
    Reader r(bytes);
    r.expect(kAnswerMagic);
    RemoteAnswer answer;
    const std::uint8_t status = r.u8();
    // Only 0 and 1 are accepted as status.
    if (status > 1) malformed("estado desconocido");
    answer.failed = status == 1;
    if (answer.failed) {
        answer.errorClass = r.text();
        answer.errorMessage = r.text();
    } else {
        answer.values = readValues(r);
    }
    r.end();
    return answer;
}

const RemoteValue& ExpectValue(const std::vector<RemoteValue>& values, std::size_t index, std::string_view name,
                               ValueType type)
{
    // Values are matched by position, not searched by name, and the name comparison is
    // case-sensitive; a missing, renamed or retyped value all raise the same error.
    if (index >= values.size() || values[index].name != name || values[index].type != type)
        throw EParserError("Falta el valor \"" + std::string(name) + "\" en el mensaje del servicio de información del sistema");
    return values[index];
}

} // namespace kv::sysinfo
