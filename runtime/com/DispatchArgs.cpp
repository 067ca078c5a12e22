/*
 * Reads a late-bound call's arguments for a member's handler. slot maps a natural index onto the
 * wire-order span by counting from its end and checks bounds, operator[] reads through references,
 * get converts, and setOut writes into by-reference storage. Conversion failures go through
 * raiseConversion, which numbers arguments from one.
 */
#include "runtime/com/DispatchArgs.h"

namespace kv {
namespace {

[[noreturn]] void raiseConversion(const EVariantError& e, std::size_t index)
{
    // Only an overflow error maps to DISP_E_OVERFLOW; every other variant error counts as a type
    // mismatch.
    const HResult code = e.InheritsFrom("EVariantOverflowError") ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
    throw EDispatchArgumentError("Argument " + std::to_string(index + 1) + ": " + e.Message(), code, index);
}

} // namespace

bool DispatchArgs::has(std::size_t index) const noexcept
{
    if (index >= args_.size())
        return false;
    // Natural index 0 is the last wire entry: with three arguments, index 0 reads args_[2] and
    // index 2 reads args_[0].
    const Variant& value = args_[args_.size() - 1 - index].deref();
    // An omitted argument arrives as a scalar VT_ERROR holding DISP_E_PARAMNOTFOUND; an array of
    // errors or any other error code counts as present.
    return !(value.baseType() == VT_ERROR && !value.isArray() && value.toError() == DISP_E_PARAMNOTFOUND);
}

Variant& DispatchArgs::slot(std::size_t index) const
{
    if (index >= args_.size())
        throw EDispatchArgumentError("Argument " + std::to_string(index + 1) + " is missing",
                                     DISP_E_PARAMNOTFOUND, index);
    return args_[args_.size() - 1 - index];
}

template <class T> T DispatchArgs::get(std::size_t index) const
{
    // Going through operator[] means a missing index raises DISP_E_PARAMNOTFOUND before any
    // conversion, and a by-reference argument converts its target's value.
    const Variant& value = (*this)[index];
    try {
        if constexpr (std::is_same_v<T, bool>)
            return value.toBool();
        else if constexpr (std::is_same_v<T, std::int16_t>)
            return value.toInt16();
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return value.toInt32();
        else if constexpr (std::is_same_v<T, std::int64_t>)
            return value.toInt64();
        else if constexpr (std::is_same_v<T, double>)
            return value.toDouble();
        else if constexpr (std::is_same_v<T, Currency>)
            return value.toCurrency();
        else if constexpr (std::is_same_v<T, std::string>)
            return value.toString();
        else
            return value;
    } catch (const EVariantError& e) {
        raiseConversion(e, index);
    }
}

// The template body lives here, so only these eight types can be used with get from other files.
template bool DispatchArgs::get<bool>(std::size_t) const;
template std::int16_t DispatchArgs::get<std::int16_t>(std::size_t) const;
template std::int32_t DispatchArgs::get<std::int32_t>(std::size_t) const;
template std::int64_t DispatchArgs::get<std::int64_t>(std::size_t) const;
template double DispatchArgs::get<double>(std::size_t) const;
template Currency DispatchArgs::get<Currency>(std::size_t) const;
template std::string DispatchArgs::get<std::string>(std::size_t) const;
template Variant DispatchArgs::get<Variant>(std::size_t) const;

void DispatchArgs::setOut(std::size_t index, const Variant& value) const
{
    Variant& target = slot(index);
    // A by-value argument is refused, because writing into the wire copy would never reach the
    // caller.
    if (!target.isByRef())
        throw EDispatchArgumentError("Argument " + std::to_string(index + 1) +
                                         " is not passed by reference and cannot take an output",
                                     DISP_E_TYPEMISMATCH, index);
    try {
        target.writeThrough(value);
    } catch (const EVariantError& e) {
        raiseConversion(e, index);
    }
}

} // namespace kv
