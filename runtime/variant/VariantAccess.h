#pragma once
// Raw access to a variant's storage for the conversion, comparison and array code of this folder.
// Not included from outside the folder, except for textView: the data layer reads texts through it
// so that reading a value never makes the std::string that textValue() answers with.

#include "runtime/variant/Variant.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// Header of a text's single allocation; `size` characters and a NUL follow it. The std::string
// that textValue() answers with is made on first use and kept until the text goes away.
struct Variant::TextBlock {
    std::atomic<std::size_t> refs{1};
    std::size_t size = 0;
    std::atomic<const std::string*> asString{nullptr};

    const char* chars() const noexcept { return reinterpret_cast<const char*>(this + 1); }
    char* chars() noexcept { return reinterpret_cast<char*>(this + 1); }
    std::string_view view() const noexcept { return {chars(), size}; }
};

class VariantAccess {
public:
    // A variant of scalar type `vt` with zeroed storage (not for text, objects, arrays or refs).
    static Variant scalar(VarTypeCode vt) noexcept
    {
        Variant v;
        v.vt_ = vt;
        return v;
    }
    static auto& data(Variant& v) noexcept { return v.d_; }
    static const auto& data(const Variant& v) noexcept { return v.d_; }
    // A new text block holding `utf8` (nullptr for the empty text), and the release of one reference.
    static Variant::TextBlock* newText(std::string_view utf8);
    static void releaseText(Variant::TextBlock* block) noexcept;
    // The characters of a VT_BSTR variant (not followed through a by-ref; precondition: VT_BSTR).
    static std::string_view text(const Variant& v) noexcept { return v.d_.text ? v.d_.text->view() : std::string_view(); }
};

// The text of a variant without making a std::string: a by-ref is followed; EVariantTypeCastError
// for anything but VT_BSTR, as textValue().
std::string_view textView(const Variant& v);

namespace detail {
// "Could not convert variant of type (%s) into type (%s)"
[[noreturn]] void throwTypeCast(VarTypeCode from, VarTypeCode to);
// "Overflow while converting variant of type (%s) into type (%s)"
[[noreturn]] void throwOverflow(VarTypeCode from, VarTypeCode to);
[[noreturn]] void throwBadIndex();       // "Variant or safe array index out of bounds"
[[noreturn]] void throwInvalidOp();      // "Invalid variant operation"
[[noreturn]] void throwNotAnArray();     // "Variant is not an array"
[[noreturn]] void throwArrayCreate();    // "Error creating variant or safe array"
// The zero / empty value of an array element type (0, "", a null object, Empty for VT_VARIANT).
Variant zeroOf(VarTypeCode elementType);
// True for the element types a SafeArray can hold.
bool isArrayElementType(VarTypeCode elementType) noexcept;
} // namespace detail

} // namespace kv
