#pragma once
// The integers, flags and texts of requests and replies, each an encoded variant. A value of a
// type that does not convert is a damaged block. For this folder's own files.

#include "platform/socket/SocketErrors.h"
#include "platform/socket/VariantCodec.h"

#include <cstdint>
#include <string>

namespace kv::blockvalues {

inline void writeInteger(IBlockData& block, std::int32_t value) { WriteVariant(block, Variant(value), nullptr); }
inline void writeText(IBlockData& block, std::string_view value) { WriteVariant(block, Variant(value), nullptr); }

template <class F> auto converted(IBlockData& block, F convert)
{
    const Variant value = ReadVariant(block, nullptr);
    try {
        return convert(value);
    } catch (const EVariantError&) {
        throwInvalidDataPacket();
    }
}

inline std::int32_t readInteger(IBlockData& block)
{
    return converted(block, [](const Variant& v) { return v.toInt32(); });
}
inline bool readBool(IBlockData& block)
{
    return converted(block, [](const Variant& v) { return v.toBool(); });
}
inline std::string readText(IBlockData& block)
{
    return converted(block, [](const Variant& v) { return v.toString(); });
}
// A count of items that take at least a type word each.
inline std::size_t readCount(IBlockData& block)
{
    const std::int32_t count = readInteger(block);
    if (count < 0 || static_cast<std::size_t>(count) > block.Remaining() / 4) throwInvalidDataPacket();
    return static_cast<std::size_t>(count);
}

} // namespace kv::blockvalues
