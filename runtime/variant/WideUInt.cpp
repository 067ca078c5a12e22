#include "runtime/variant/WideUInt.h"

namespace kv::detail {

WideUInt WideUInt::fromU64(std::uint64_t value) noexcept
{
    WideUInt w;
    w.limbs_[0] = static_cast<std::uint32_t>(value);
    w.limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    return w;
}

WideUInt WideUInt::fromParts(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi) noexcept
{
    WideUInt w;
    w.limbs_[0] = lo;
    w.limbs_[1] = mid;
    w.limbs_[2] = hi;
    return w;
}

bool WideUInt::isZero() const noexcept
{
    for (std::uint32_t l : limbs_)
        if (l != 0) return false;
    return true;
}

int WideUInt::bitLength() const noexcept
{
    for (int i = Limbs - 1; i >= 0; --i) {
        std::uint32_t l = limbs_[static_cast<std::size_t>(i)];
        if (l != 0) return i * 32 + (32 - __builtin_clz(l));
    }
    return 0;
}

bool WideUInt::mulSmall(std::uint32_t factor) noexcept
{
    std::uint64_t carry = 0;
    for (std::uint32_t& l : limbs_) {
        const std::uint64_t t = static_cast<std::uint64_t>(l) * factor + carry;
        l = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    return carry == 0;
}

bool WideUInt::addSmall(std::uint32_t value) noexcept
{
    std::uint64_t carry = value;
    for (std::uint32_t& l : limbs_) {
        if (carry == 0) break;
        const std::uint64_t t = static_cast<std::uint64_t>(l) + carry;
        l = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    return carry == 0;
}

bool WideUInt::add(const WideUInt& other) noexcept
{
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < Limbs; ++i) {
        const std::uint64_t t = static_cast<std::uint64_t>(limbs_[i]) + other.limbs_[i] + carry;
        limbs_[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    return carry == 0;
}

bool WideUInt::mul(const WideUInt& other, WideUInt& product) const noexcept
{
    std::array<std::uint64_t, 2 * Limbs> acc{};
    for (std::size_t i = 0; i < Limbs; ++i) {
        if (limbs_[i] == 0) continue;
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < Limbs; ++j) {
            const std::uint64_t t = static_cast<std::uint64_t>(limbs_[i]) * other.limbs_[j] + (acc[i + j] & 0xFFFFFFFFu) + carry;
            acc[i + j] = t & 0xFFFFFFFFu;
            carry = t >> 32;
        }
        acc[i + Limbs] += carry;
    }
    for (std::size_t i = 0; i < Limbs; ++i) product.limbs_[i] = static_cast<std::uint32_t>(acc[i]);
    for (std::size_t i = Limbs; i < 2 * Limbs; ++i)
        if (acc[i] != 0) return false;
    return true;
}

bool WideUInt::mulPow10(int exponent) noexcept
{
    for (; exponent >= 9; exponent -= 9)
        if (!mulSmall(1000000000u)) return false;
    static constexpr std::uint32_t small[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    return exponent <= 0 || mulSmall(small[exponent]);
}

void WideUInt::sub(const WideUInt& smaller) noexcept
{
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < Limbs; ++i) {
        std::int64_t t = static_cast<std::int64_t>(limbs_[i]) - smaller.limbs_[i] - borrow;
        borrow = t < 0 ? 1 : 0;
        if (t < 0) t += (std::int64_t{1} << 32);
        limbs_[i] = static_cast<std::uint32_t>(t);
    }
}

std::uint32_t WideUInt::divSmall(std::uint32_t divisor) noexcept
{
    std::uint64_t remainder = 0;
    for (int i = Limbs - 1; i >= 0; --i) {
        const std::uint64_t t = (remainder << 32) | limbs_[static_cast<std::size_t>(i)];
        limbs_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(t / divisor);
        remainder = t % divisor;
    }
    return static_cast<std::uint32_t>(remainder);
}

void WideUInt::shiftLeft1() noexcept
{
    std::uint32_t carry = 0;
    for (std::uint32_t& l : limbs_) {
        const std::uint32_t next = l >> 31;
        l = (l << 1) | carry;
        carry = next;
    }
}

void WideUInt::divMod(const WideUInt& dividend, const WideUInt& divisor, WideUInt& quotient, WideUInt& remainder) noexcept
{
    quotient = WideUInt();
    remainder = WideUInt();
    for (int bit = dividend.bitLength() - 1; bit >= 0; --bit) {
        remainder.shiftLeft1();
        if (dividend.testBit(bit)) remainder.limbs_[0] |= 1u;
        if (remainder.compare(divisor) >= 0) {
            remainder.sub(divisor);
            quotient.setBit(bit);
        }
    }
}

int WideUInt::compare(const WideUInt& other) const noexcept
{
    for (int i = Limbs - 1; i >= 0; --i) {
        const auto a = limbs_[static_cast<std::size_t>(i)], b = other.limbs_[static_cast<std::size_t>(i)];
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

} // namespace kv::detail
