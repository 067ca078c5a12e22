#pragma once
// Persisted recordset data written by hand (runtime/data/README.md gives the layout), for inputs no
// recordset would save: hostile counts, lengths and nestings.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kv::testing {

class PersistedBytes {
public:
    template <class T> PersistedBytes& fixed(T value)
    {
        body.append(reinterpret_cast<const char*>(&value), sizeof(T));
        return *this;
    }
    PersistedBytes& u8(std::uint8_t v) { return fixed(v); }
    PersistedBytes& u16(std::uint16_t v) { return fixed(v); }
    PersistedBytes& i32(std::int32_t v) { return fixed(v); }
    PersistedBytes& u32(std::uint32_t v) { return fixed(v); }
    PersistedBytes& varuint(std::uint64_t v)
    {
        for (; v >= 0x80; v >>= 7) u8(static_cast<std::uint8_t>(v | 0x80));
        return u8(static_cast<std::uint8_t>(v));
    }
    PersistedBytes& text(std::string_view s)
    {
        varuint(s.size());
        body.append(s);
        return *this;
    }
    PersistedBytes& raw(std::string_view s)
    {
        body.append(s);
        return *this;
    }
    // A field with no properties.
    PersistedBytes& field(std::string_view name, std::uint16_t adoType, std::int32_t size = 0)
    {
        return text(name).u16(adoType).i32(size).u8(0).u8(0).i32(0).varuint(0);
    }
    // The start of an open recordset block with one field and no properties, up to its row count.
    PersistedBytes& openWithOneField(std::string_view name, std::uint16_t adoType)
    {
        return u8(1).varuint(1).field(name, adoType).varuint(0);
    }
    // The start of an array value: element type and one dimension from 0.
    PersistedBytes& array(std::uint16_t elementType, std::uint32_t count)
    {
        return u8(0x40).u16(elementType).u8(1).i32(0).u32(count);
    }

    // The envelope for a body of `size` bytes whose CRC-32 is `crc`.
    static std::string header(std::uint64_t size, std::uint32_t crc)
    {
        std::string h = "KVRS";
        h.append("\x01\x00\x00\x00", 4);
        h.append(reinterpret_cast<const char*>(&size), 8);
        h.append(reinterpret_cast<const char*>(&crc), 4);
        return h;
    }
    // The whole data: the envelope and the body.
    std::string data() const
    {
        const auto crc = static_cast<std::uint32_t>(
            crc32_z(0L, reinterpret_cast<const Bytef*>(body.data()), body.size()));
        return header(body.size(), crc) + body;
    }

    std::string body;
};

} // namespace kv::testing
