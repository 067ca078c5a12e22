#include "server/system/Descriptor.h"

#include "runtime/core/Seams.h"

#include <array>
#include <cstdint>

namespace kv::system {

// Bytes are drawn from the random source a pool at a time (one call per descriptor, as a rule) and
// mapped by rejection: a byte of 172 or more is dropped, any other gives byte mod 86, so each of
// the 86 characters is exactly as likely.
std::string NewDescriptor()
{
    constexpr unsigned alphabet = DescriptorLastCode - DescriptorFirstCode + 1;
    constexpr unsigned accepted = 256 - 256 % alphabet;
    std::array<std::uint8_t, 32> pool{};
    std::size_t used = pool.size();
    std::string descriptor;
    descriptor.reserve(DescriptorLength);
    while (descriptor.size() < DescriptorLength) {
        if (used == pool.size()) {
            randomSource().fill(pool.data(), pool.size());
            used = 0;
        }
        const unsigned byte = pool[used++];
        if (byte < accepted) descriptor.push_back(static_cast<char>(DescriptorFirstCode + byte % alphabet));
    }
    return descriptor;
}

std::string MaskDescriptor(std::string_view descriptor)
{
    constexpr std::size_t shown = 2;
    if (descriptor.size() <= shown) return std::string(descriptor.size(), '*');
    return std::string(descriptor.substr(0, shown)) + std::string(descriptor.size() - shown, '*');
}

} // namespace kv::system
