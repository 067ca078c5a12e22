#pragma once
// A fixed 384-bit unsigned integer, enough for every intermediate of DECIMAL arithmetic (a 96-bit
// mantissa times 10^57 at most). Private to the folder.

#include <array>
#include <cstdint>

namespace kv::detail {

class WideUInt {
public:
    static constexpr int Limbs = 12;   // 32-bit limbs, least significant first

    WideUInt() noexcept { limbs_.fill(0); }
    static WideUInt fromU64(std::uint64_t value) noexcept;
    static WideUInt fromParts(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi) noexcept;

    std::uint32_t limb(int i) const noexcept { return limbs_[static_cast<std::size_t>(i)]; }
    bool isZero() const noexcept;
    bool isOdd() const noexcept { return (limbs_[0] & 1u) != 0; }
    int bitLength() const noexcept;
    bool fitsBits(int bits) const noexcept { return bitLength() <= bits; }

    // These return false (leaving the value unspecified) when the result leaves 384 bits.
    bool mulSmall(std::uint32_t factor) noexcept;
    bool addSmall(std::uint32_t value) noexcept;
    bool add(const WideUInt& other) noexcept;
    bool mul(const WideUInt& other, WideUInt& product) const noexcept;
    bool mulPow10(int exponent) noexcept;
    void sub(const WideUInt& smaller) noexcept;             // requires *this >= smaller
    std::uint32_t divSmall(std::uint32_t divisor) noexcept; // returns the remainder
    // Quotient and remainder by long division; divisor must not be zero.
    static void divMod(const WideUInt& dividend, const WideUInt& divisor, WideUInt& quotient, WideUInt& remainder) noexcept;

    int compare(const WideUInt& other) const noexcept;

private:
    void shiftLeft1() noexcept;
    void setBit(int bit) noexcept { limbs_[static_cast<std::size_t>(bit / 32)] |= 1u << (bit % 32); }
    bool testBit(int bit) const noexcept { return (limbs_[static_cast<std::size_t>(bit / 32)] >> (bit % 32)) & 1u; }

    std::array<std::uint32_t, Limbs> limbs_;
};

} // namespace kv::detail
