#pragma once
// The value encoding of the form stream, as the defined properties of a form store their data: each
// value is a one-byte tag followed by its bytes, little-endian. Integers take the smallest of 1, 2 or
// 4 signed bytes that holds them; strings are 8-bit bytes carried as they are (the caller chooses
// the code page). The reader checks every length against what is left and names what it expected
// when a tag does not fit; its errors are EReadError, the writer's EWriteError.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kv::uikit {

// The tags this encoding uses; the values are the form stream's own.
enum class VclValueType : std::uint8_t {
    vaNull = 0x00,   // also the end of a list
    vaList = 0x01,
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaString = 0x06,   // one-byte length
    vaFalse = 0x08,
    vaTrue = 0x09,
    vaLString = 0x0C,   // four-byte length
};

class VclValueWriter {
public:
    void WriteListBegin();
    void WriteListEnd();
    void WriteInteger(std::int32_t value);
    // Up to 255 bytes under vaString, longer under vaLString.
    void WriteString(std::string_view bytes);
    void WriteBoolean(bool value);

    const std::string& bytes() const noexcept { return out_; }
    std::string take() noexcept { return std::move(out_); }

private:
    void tag(VclValueType type) { out_ += static_cast<char>(type); }
    void littleEndian(std::uint32_t value, int size);

    std::string out_;
};

// Reads values from bytes the caller keeps alive; strings are views into them.
class VclValueReader {
public:
    explicit VclValueReader(std::string_view bytes) noexcept : in_(bytes) {}

    void ReadListBegin();
    void ReadListEnd();
    std::int32_t ReadInteger();
    std::string_view ReadString();
    bool ReadBoolean();

    std::size_t position() const noexcept { return pos_; }
    std::size_t remaining() const noexcept { return in_.size() - pos_; }
    bool atEnd() const noexcept { return pos_ == in_.size(); }

private:
    std::uint8_t readTag(std::string_view expected);
    std::uint32_t littleEndian(int size, std::string_view what);
    [[noreturn]] void wrongTag(std::size_t at, std::uint8_t tag, std::string_view expected) const;

    std::string_view in_;
    std::size_t pos_ = 0;
};

} // namespace kv::uikit
