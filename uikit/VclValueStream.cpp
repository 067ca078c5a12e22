/*
 * Writes and reads the tagged values of the form stream. The writer appends a tag byte, then the
 * value's bytes low byte first, to out_. The reader consumes in_ from pos_ in the same order and
 * checks each tag and length against the bytes left before taking them. Read errors are EReadError
 * with the byte offset where the value began, or where the data ran out, and a phrase naming what
 * was expected.
 */
#include "uikit/VclValueStream.h"

#include "runtime/core/Exceptions.h"

#include <cstdio>
#include <limits>

namespace kv::uikit {

namespace {

// Formats a tag for error messages as 0x and two uppercase hex digits, e.g. 12 gives "0x0C"; eight
// chars hold "0xFF" and its terminator.
std::string hexByte(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Callers pass pos_ when no tag byte is left, and in_.size() when a value's bytes run past the
// end.
[[noreturn]] void truncated(std::size_t at, std::string_view what)
{
    throw EReadError("Stream read error: the data ends at byte " + std::to_string(at) + " inside " + std::string(what));
}

} // namespace

void VclValueWriter::WriteListBegin()
{
    tag(VclValueType::vaList);
}

void VclValueWriter::WriteListEnd()
{
    // vaNull closes a list; ReadListEnd expects the same tag.
    tag(VclValueType::vaNull);
}

void VclValueWriter::WriteInteger(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    // Example: 200 is outside -128..127, so it goes under vaInt16 as bytes C8 00; -1 fits one byte
    // and is written as FF.
    if (value >= std::numeric_limits<std::int8_t>::min() && value <= std::numeric_limits<std::int8_t>::max()) {
        tag(VclValueType::vaInt8);
        littleEndian(bits, 1);
    } else if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()) {
        tag(VclValueType::vaInt16);
        littleEndian(bits, 2);
    } else {
        tag(VclValueType::vaInt32);
        littleEndian(bits, 4);
    }
}

void VclValueWriter::WriteString(std::string_view bytes)
{
    // The reader takes a four-byte length as signed and refuses negatives, so a longer string
    // could not be read back.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EWriteError("Stream write error: a string of " + std::to_string(bytes.size()) + " bytes is too long");
    // A one-byte length holds at most 255, so a 256-byte string goes under vaLString.
    if (bytes.size() <= 255) {
        tag(VclValueType::vaString);
        littleEndian(static_cast<std::uint32_t>(bytes.size()), 1);
    } else {
        tag(VclValueType::vaLString);
        littleEndian(static_cast<std::uint32_t>(bytes.size()), 4);
    }
    out_.append(bytes);
}

void VclValueWriter::WriteBoolean(bool value)
{
    tag(value ? VclValueType::vaTrue : VclValueType::vaFalse);
}

void VclValueWriter::littleEndian(std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) out_ += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void VclValueReader::ReadListBegin()
{
    // The offset is saved before the tag is read, so an error names where the tag stood.
    const std::size_t at = pos_;
    if (const std::uint8_t t = readTag("the start of a list"); t != std::uint8_t(VclValueType::vaList))
        wrongTag(at, t, "the start of a list");
}

void VclValueReader::ReadListEnd()
{
    const std::size_t at = pos_;
    if (const std::uint8_t t = readTag("the end of a list"); t != std::uint8_t(VclValueType::vaNull))
        wrongTag(at, t, "the end of a list");
}

std::int32_t VclValueReader::ReadInteger()
{
    const std::size_t at = pos_;
    switch (const std::uint8_t t = readTag("an integer")) {
    case std::uint8_t(VclValueType::vaInt8):
        // Casting to the signed width restores the sign: byte FF under vaInt8 reads as -1.
        return static_cast<std::int8_t>(littleEndian(1, "an integer"));
    case std::uint8_t(VclValueType::vaInt16):
        return static_cast<std::int16_t>(littleEndian(2, "an integer"));
    case std::uint8_t(VclValueType::vaInt32):
        return static_cast<std::int32_t>(littleEndian(4, "an integer"));
    // wrongTag never returns, so nothing follows the switch.
    default:
        wrongTag(at, t, "an integer");
    }
}

std::string_view VclValueReader::ReadString()
{
    const std::size_t at = pos_;
    std::size_t length = 0;
    switch (const std::uint8_t t = readTag("a string")) {
    case std::uint8_t(VclValueType::vaString):
        length = littleEndian(1, "the length of a string");
        break;
    case std::uint8_t(VclValueType::vaLString): {
        const auto stored = static_cast<std::int32_t>(littleEndian(4, "the length of a string"));
        // A stored length with the high bit set is negative as an int32 and is refused here.
        if (stored < 0)
            throw EReadError("Invalid stream value at byte " + std::to_string(at) + ": a string of negative length");
        length = static_cast<std::size_t>(stored);
        break;
    }
    default:
        wrongTag(at, t, "a string");
    }
    // The length is checked before substr, so an overlong length raises instead of yielding a
    // short view; the view points into the caller's bytes.
    if (length > remaining()) truncated(in_.size(), "a string of " + std::to_string(length) + " bytes");
    const std::string_view bytes = in_.substr(pos_, length);
    pos_ += length;
    return bytes;
}

bool VclValueReader::ReadBoolean()
{
    const std::size_t at = pos_;
    const std::uint8_t t = readTag("a Boolean");
    if (t == std::uint8_t(VclValueType::vaTrue)) return true;
    if (t == std::uint8_t(VclValueType::vaFalse)) return false;
    wrongTag(at, t, "a Boolean");
}

std::uint8_t VclValueReader::readTag(std::string_view expected)
{
    // At the end pos_ equals in_.size(), so that is the offset reported.
    if (atEnd()) truncated(pos_, "the data; expected " + std::string(expected));
    return static_cast<std::uint8_t>(in_[pos_++]);
}

std::uint32_t VclValueReader::littleEndian(int size, std::string_view what)
{
    if (remaining() < static_cast<std::size_t>(size)) truncated(in_.size(), std::string(what));
    std::uint32_t value = 0;
    // Bytes are joined low byte first: C8 00 gives 200.
    for (int i = 0; i < size; ++i) value |= std::uint32_t(static_cast<std::uint8_t>(in_[pos_++])) << (8 * i);
    return value;
}

void VclValueReader::wrongTag(std::size_t at, std::uint8_t tag, std::string_view expected) const
{
    throw EReadError("Invalid stream value at byte " + std::to_string(at) + ": expected " + std::string(expected) +
                     ", found tag " + hexByte(tag));
}

} // namespace kv::uikit
