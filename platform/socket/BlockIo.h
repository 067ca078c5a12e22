#pragma once
// Fixed-size little-endian values at a block's positions, for the codec's own files. A read that
// finds fewer bytes than it needs is a damaged block.

#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataBlock.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kv::blockio {

static_assert(std::endian::native == std::endian::little, "values are copied as they lie in memory");

template <class T> void put(IBlockData& block, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    block.Write(bytes, sizeof(T));
}

template <class T> T get(IBlockData& block)
{
    static_assert(std::is_trivially_copyable_v<T>);
    std::uint8_t bytes[sizeof(T)];
    if (block.Read(bytes, sizeof(T)) != sizeof(T)) throwInvalidDataPacket();
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// A count or length: not negative, and `unit` bytes each must still fit in the block.
inline std::size_t getCount(IBlockData& block, std::size_t unit)
{
    const auto count = get<std::int32_t>(block);
    if (count < 0 || static_cast<std::size_t>(count) > block.Remaining() / unit) throwInvalidDataPacket();
    return static_cast<std::size_t>(count);
}

} // namespace kv::blockio
