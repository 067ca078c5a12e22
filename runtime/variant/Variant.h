#pragma once
// Variant: the OLE Automation value that every tier carries (results, errors, the dictionary, the
// socket protocol, recordset fields). It keeps the OLE type codes and conversion rules:
//  - Empty (never assigned) is distinct from Null (no value); Booleans are VARIANT_BOOL -1 / 0.
//  - Scalars live inside the variant (no allocation); text is an immutable UTF-8 string shared
//    between copies, kept with its reference count in one allocation (UTF-16 only at the edges:
//    toUtf16 / the u16string constructor).
//  - Arrays (VT_ARRAY | element type) are SafeArrays of any rank, copied by value on every copy.
//  - Objects (VT_DISPATCH, VT_UNKNOWN) are shared references: copying the variant shares the object.
//  - By-reference variants (VT_BYREF) point at another Variant that the caller keeps alive; reads go
//    through to the target and writeThrough() stores into it.
// Conversions follow VariantChangeType and raise the Delphi variant errors of VariantErrors.h with
// their texts ("Could not convert variant of type (Null) into type (Integer)"). Text <-> number and
// text <-> date use the calling thread's kv::formatSettings().

#include "runtime/delphi/Delphi.h"
#include "runtime/variant/Currency.h"
#include "runtime/variant/Decimal.h"
#include "runtime/variant/HResult.h"
#include "runtime/variant/Object.h"
#include "runtime/variant/VariantErrors.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kv {

// ---- Type codes -------------------------------------------------------------------------------

using VarTypeCode = std::uint16_t;

inline constexpr VarTypeCode VT_EMPTY = 0;
inline constexpr VarTypeCode VT_NULL = 1;
inline constexpr VarTypeCode VT_I2 = 2;
inline constexpr VarTypeCode VT_I4 = 3;
inline constexpr VarTypeCode VT_R4 = 4;
inline constexpr VarTypeCode VT_R8 = 5;
inline constexpr VarTypeCode VT_CY = 6;
inline constexpr VarTypeCode VT_DATE = 7;
inline constexpr VarTypeCode VT_BSTR = 8;
inline constexpr VarTypeCode VT_DISPATCH = 9;
inline constexpr VarTypeCode VT_ERROR = 10;
inline constexpr VarTypeCode VT_BOOL = 11;
inline constexpr VarTypeCode VT_VARIANT = 12;   // only as an array element type or VT_VARIANT | VT_BYREF
inline constexpr VarTypeCode VT_UNKNOWN = 13;
inline constexpr VarTypeCode VT_DECIMAL = 14;
inline constexpr VarTypeCode VT_I1 = 16;
inline constexpr VarTypeCode VT_UI1 = 17;
inline constexpr VarTypeCode VT_UI2 = 18;
inline constexpr VarTypeCode VT_UI4 = 19;
inline constexpr VarTypeCode VT_I8 = 20;
inline constexpr VarTypeCode VT_UI8 = 21;
inline constexpr VarTypeCode VT_INT = 22;       // held and converted as VT_I4 values
inline constexpr VarTypeCode VT_UINT = 23;      // held and converted as VT_UI4 values
inline constexpr VarTypeCode VT_ARRAY = 0x2000;
inline constexpr VarTypeCode VT_BYREF = 0x4000;
inline constexpr VarTypeCode VT_TYPEMASK = 0x0FFF;

// The same codes under the Delphi names.
inline constexpr VarTypeCode varEmpty = VT_EMPTY, varNull = VT_NULL, varSmallint = VT_I2,
                             varInteger = VT_I4, varSingle = VT_R4, varDouble = VT_R8,
                             varCurrency = VT_CY, varDate = VT_DATE, varOleStr = VT_BSTR,
                             varDispatch = VT_DISPATCH, varError = VT_ERROR, varBoolean = VT_BOOL,
                             varVariant = VT_VARIANT, varUnknown = VT_UNKNOWN, varDecimal = VT_DECIMAL,
                             varShortInt = VT_I1, varByte = VT_UI1, varWord = VT_UI2,
                             varLongWord = VT_UI4, varInt64 = VT_I8, varUInt64 = VT_UI8,
                             varArray = VT_ARRAY, varByRef = VT_BYREF, varTypeMask = VT_TYPEMASK;

inline constexpr std::int16_t VARIANT_TRUE = -1;
inline constexpr std::int16_t VARIANT_FALSE = 0;

class SafeArray;

// ---- Variant ----------------------------------------------------------------------------------

class Variant {
public:
    Variant() noexcept : vt_(VT_EMPTY) {}
    Variant(bool value) noexcept;                                  // VT_BOOL (-1 / 0)
    // Integers take the OLE type of their size and sign: int8 VT_I1, uint8 VT_UI1, int16 VT_I2,
    // uint16 VT_UI2, int32 VT_I4, uint32 VT_UI4, int64 VT_I8, uint64 VT_UI8. (char is not a number.)
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
                 !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>)
    Variant(T value) noexcept;
    Variant(float value) noexcept;                                 // VT_R4
    Variant(double value) noexcept;                                // VT_R8 (use fromDate for a date)
    Variant(Currency value) noexcept;                              // VT_CY
    Variant(const Decimal& value) noexcept;                        // VT_DECIMAL
    Variant(const char* utf8);                                     // VT_BSTR (nullptr: empty text)
    Variant(std::string_view utf8);                                // VT_BSTR
    Variant(const std::string& utf8);                              // VT_BSTR
    Variant(std::string&& utf8);                                   // VT_BSTR
    Variant(std::u16string_view utf16);                            // VT_BSTR, converted to UTF-8
    Variant(const char16_t* utf16);                                // VT_BSTR (nullptr: empty text)
    Variant(ObjectRef object) noexcept;                            // VT_DISPATCH (a null reference is "Nothing")
    Variant(SafeArray array);                                      // VT_ARRAY | element type

    static Variant null() noexcept;                                // VT_NULL
    static Variant fromDate(TDateTime value) noexcept;             // VT_DATE
    static Variant error(HResult scode) noexcept;                  // VT_ERROR
    static Variant missing() noexcept;                             // VT_ERROR DISP_E_PARAMNOTFOUND: an omitted optional argument
    static Variant dispatch(ObjectRef object) noexcept;            // VT_DISPATCH
    static Variant unknown(ObjectRef object) noexcept;             // VT_UNKNOWN
    static Variant bytes(std::string_view raw);                    // VT_ARRAY | VT_UI1, bounds 0..size-1
    // VT_VARIANT | VT_BYREF: refers to `target`, whatever it holds now or later.
    static Variant reference(Variant& target) noexcept;
    // (type of target) | VT_BYREF: a typed reference, as OLE passes an out parameter of a fixed type
    // (VT_I4 | VT_BYREF ...). writeThrough converts what it stores to that type. A reference to a
    // reference refers to the final target.
    static Variant typedReference(Variant& target) noexcept;

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept : vt_(VT_EMPTY) { moveFrom(other); }
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            Variant taken(std::move(other));   // `other` may live inside this variant's array
            clear();
            moveFrom(taken);
        }
        return *this;
    }
    ~Variant()
    {
        if (ownsStorage(vt_)) release();
    }

    // Back to Empty (a by-ref variant drops the reference, not the target).
    void clear() noexcept
    {
        if (ownsStorage(vt_)) release();
        vt_ = VT_EMPTY;
        d_.ui8 = 0;
    }
    void swap(Variant& other) noexcept;

    // The full type word, flags included (an array of variants answers 8204 = VT_ARRAY | VT_VARIANT).
    VarTypeCode type() const noexcept { return vt_; }
    VarTypeCode baseType() const noexcept { return vt_ & VT_TYPEMASK; }
    bool isByRef() const noexcept { return (vt_ & VT_BYREF) != 0; }
    // These look through a by-ref variant to its target.
    bool isEmpty() const noexcept;
    bool isNull() const noexcept;
    bool isArray() const noexcept;
    bool isObject() const noexcept;   // VT_DISPATCH or VT_UNKNOWN

    // The target of a by-ref variant (followed to the end), else this variant itself.
    const Variant& deref() const noexcept;
    Variant& deref() noexcept;
    // Stores `value` where a by-ref variant points: the whole variant for VT_VARIANT | VT_BYREF, the
    // value converted to the reference's type otherwise. EVariantInvalidOpError when not by-ref.
    void writeThrough(const Variant& value);

    // VariantChangeType: this value as type `target` (a scalar type, VT_VARIANT for an unchanged
    // copy, or the variant's own array type). Reads through a by-ref variant. Raises
    // EVariantTypeCastError / EVariantOverflowError with Delphi's texts.
    Variant changeType(VarTypeCode target) const;

    // Conversions by changeType to the named type.
    bool toBool() const;
    std::int16_t toInt16() const;
    std::int32_t toInt32() const;     // VT_I4: doubles round half to even, range checked
    std::int64_t toInt64() const;
    std::uint8_t toUInt8() const;
    std::uint32_t toUInt32() const;
    std::uint64_t toUInt64() const;
    float toSingle() const;
    double toDouble() const;
    Currency toCurrency() const;
    Decimal toDecimal() const;
    TDateTime toDate() const;
    HResult toError() const;          // the SCODE of a VT_ERROR (integers convert too)
    std::string toString() const;     // VT_BSTR text; Null raises (VarToStr gives "" for Null)
    std::u16string toUtf16() const;
    ObjectRef toObject() const;       // VT_DISPATCH / VT_UNKNOWN only; EVariantTypeCastError otherwise

    // The object, cast to T; nullptr when the variant holds no object or another class.
    template <class T> std::shared_ptr<T> objectAs() const;

    // Direct access without conversion (through a by-ref). EVariantTypeCastError for another type;
    // array() raises EVariantNotAnArrayError "Variant is not an array".
    // textValue: the text as a std::string that lives as long as the text (made on first use).
    const std::string& textValue() const;
    const SafeArray& array() const;
    SafeArray& array();

    // VarCompareValue equality (numbers by value across types, Null equals Null); two arrays are
    // equal when type, bounds and every element are; an array never equals a non-array. Never
    // raises for arrays, unlike VarCompareValue.
    friend bool operator==(const Variant& a, const Variant& b);

private:
    // A text: reference count, length and the characters in one allocation (VariantAccess.h).
    // The empty text is a null pointer.
    struct TextBlock;

    union Data {
        Data() noexcept : i8(0) {}
        ~Data() {}
        std::int8_t i1;
        std::uint8_t ui1;
        std::int16_t i2;
        std::uint16_t ui2;
        std::int32_t i4;
        std::uint32_t ui4;
        std::int64_t i8;
        std::uint64_t ui8;
        float r4;
        double r8;
        std::int16_t boolean;
        HResult scode;
        std::int64_t cy;
        TDateTime date;
        Decimal dec;
        TextBlock* text;     // shared between copies, counted
        ObjectRef object;
        SafeArray* array;    // owned; deep-copied with the variant
        Variant* ref;        // not owned
    };

    // Texts, objects and arrays own what they point at; every other kind is plain data.
    static bool ownsStorage(VarTypeCode vt) noexcept
    {
        return vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN || (vt & (VT_ARRAY | VT_BYREF)) == VT_ARRAY;
    }
    void release() noexcept;   // drops what an owning kind holds; leaves vt_ and d_ to the caller
    void copyFrom(const Variant& other);
    // Precondition: this variant is Empty. Leaves `other` Empty.
    void moveFrom(Variant& other) noexcept
    {
        const VarTypeCode vt = other.vt_;
        if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
            moveObjectFrom(other);
            return;
        }
        if (vt == VT_DECIMAL) new (&d_.dec) Decimal(other.d_.dec);
        else if (vt == VT_BSTR) d_.text = other.d_.text;
        else if (ownsStorage(vt)) d_.array = other.d_.array;
        else d_.ui8 = other.d_.ui8;   // every other kind fits in eight bytes (a by-ref is a pointer)
        vt_ = vt;
        other.vt_ = VT_EMPTY;
        other.d_.ui8 = 0;
    }
    void moveObjectFrom(Variant& other) noexcept;
    void setText(std::string_view utf8);
    [[noreturn]] void wrongType(VarTypeCode wanted) const;

    VarTypeCode vt_;
    Data d_;

    friend class VariantAccess;   // the conversion and comparison code (Variant*.cpp)
};

// ---- SafeArray --------------------------------------------------------------------------------

// The bounds of one dimension; an empty dimension has high == low - 1.
struct ArrayBound {
    std::int32_t low = 0;
    std::int32_t high = -1;
    friend bool operator==(const ArrayBound&, const ArrayBound&) = default;
};

// An OLE SafeArray of any rank. Elements are stored first index fastest (column-major, as OLE):
// the flat position of [i0, i1, ...] is (i0 - low0) + count0 * ((i1 - low1) + count1 * (...)).
// Elements have the array's element type: VT_VARIANT arrays hold any variant; VT_UI1 arrays are
// byte buffers (bytes() gives the raw storage); other types hold values of that type (put()
// converts). Copies are deep. A wrong index count or an index outside its bounds raises
// EVariantBadIndexError "Variant or safe array index out of bounds".
class SafeArray {
public:
    // EVariantArrayCreateError "Error creating variant or safe array" for no dimension, a bound
    // with high < low - 1, too many elements, or an element type an array cannot hold (Empty,
    // Null, VT_VARIANT is fine).
    SafeArray(VarTypeCode elementType, std::vector<ArrayBound> bounds);

    VarTypeCode elementType() const noexcept { return elementType_; }
    int dimCount() const noexcept { return static_cast<int>(bounds_.size()); }
    const std::vector<ArrayBound>& bounds() const noexcept { return bounds_; }
    // Dimensions count from 1, as VarArrayLowBound / VarArrayHighBound; EVariantBadIndexError otherwise.
    std::int32_t lowBound(int dim) const;
    std::int32_t highBound(int dim) const;
    std::size_t elementCount() const noexcept;

    // Element at an index list (one index per dimension), as a variant of the element type.
    Variant get(std::span<const std::int32_t> indices) const;
    Variant get(std::initializer_list<std::int32_t> indices) const { return get(std::span(indices.begin(), indices.size())); }
    // Stores `value` converted to the element type (VT_VARIANT arrays store it unchanged, a by-ref
    // value by its target's value).
    void put(std::span<const std::int32_t> indices, const Variant& value);
    void put(std::initializer_list<std::int32_t> indices, const Variant& value) { put(std::span(indices.begin(), indices.size()), value); }
    // Direct reference to an element of a VT_VARIANT array (EVariantInvalidOpError for other types).
    Variant& at(std::span<const std::int32_t> indices);
    const Variant& at(std::span<const std::int32_t> indices) const;
    Variant& at(std::initializer_list<std::int32_t> indices) { return at(std::span(indices.begin(), indices.size())); }
    const Variant& at(std::initializer_list<std::int32_t> indices) const { return at(std::span(indices.begin(), indices.size())); }

    // The flat position of an index list (first index fastest); EVariantBadIndexError when out of bounds.
    std::size_t flatIndex(std::span<const std::int32_t> indices) const;
    // Element by flat position 0 .. elementCount()-1.
    Variant getFlat(std::size_t position) const;
    void putFlat(std::size_t position, const Variant& value);

    // The raw bytes of a VT_UI1 array (EVariantInvalidOpError for other types).
    std::span<std::uint8_t> bytes();
    std::span<const std::uint8_t> bytes() const;
    std::string_view byteView() const;

    // VarArrayRedim: new high bound of the last dimension; data that stays inside the bounds is
    // kept, new elements are zero / empty of the element type.
    void redim(std::int32_t newHigh);

private:
    VarTypeCode elementType_;
    std::vector<ArrayBound> bounds_;
    std::vector<Variant> items_;        // every element type but VT_UI1
    std::vector<std::uint8_t> bytes_;   // VT_UI1
};

// ---- Delphi-style helpers ---------------------------------------------------------------------

// The full type word (flags included, not followed through a by-ref).
inline VarTypeCode VarType(const Variant& v) noexcept { return v.type(); }
bool VarIsEmpty(const Variant& v) noexcept;
bool VarIsNull(const Variant& v) noexcept;
bool VarIsEmptyOrNull(const Variant& v) noexcept;
// Empty, or an object variant holding no object.
bool VarIsClear(const Variant& v) noexcept;
bool VarIsArray(const Variant& v) noexcept;
// Integer types, Boolean, Single, Double, Currency and Decimal (not Date, not text).
bool VarIsNumeric(const Variant& v) noexcept;
bool VarIsOrdinal(const Variant& v) noexcept;
bool VarIsFloat(const Variant& v) noexcept;
bool VarIsStr(const Variant& v) noexcept;
// Null and Empty give ""; everything else converts to text (Boolean: "True" / "False").
std::string VarToStr(const Variant& v);
std::string VarToStrDef(const Variant& v, std::string_view def);
inline Variant VarAsType(const Variant& v, VarTypeCode type) { return v.changeType(type); }

// Delphi's VarTypeAsText: "Integer", "OleStr", "Array Variant", "Ref to Integer", "$0018" for an
// unnamed code.
std::string VarTypeAsText(VarTypeCode type);

enum class VariantRelationship { Equal, LessThan, GreaterThan, NotEqual };
// Delphi's VarCompareValue: numbers by value across types (exact for integers, Currency and
// Decimal); text against text by code point, case sensitive; text against a number as numbers
// when the text is numeric, else as texts; Booleans as -1 / 0 against numbers; dates as their day
// count; Empty as 0 against numbers and "" against text. Null equals Null and is less than any
// other value. Objects compare by identity (Equal or NotEqual). Arrays raise EVariantInvalidOpError.
VariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool VarSameValue(const Variant& a, const Variant& b);   // VarCompareValue == Equal

// VarArrayCreate([low0, high0, low1, high1, ...], elementType): pairs of bounds, one per dimension.
Variant VarArrayCreate(std::initializer_list<std::int32_t> bounds, VarTypeCode elementType);
Variant VarArrayCreate(std::span<const std::int32_t> bounds, VarTypeCode elementType);
// A one-dimensional VT_VARIANT array 0..n-1 of the values.
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(std::span<const Variant> values);
// These look through a by-ref variant and raise EVariantNotAnArrayError for a non-array.
int VarArrayDimCount(const Variant& v);   // 0 for a non-array (no error)
std::int32_t VarArrayLowBound(const Variant& v, int dim);
std::int32_t VarArrayHighBound(const Variant& v, int dim);
void VarArrayRedim(Variant& v, std::int32_t newHigh);
Variant VarArrayGet(const Variant& v, std::initializer_list<std::int32_t> indices);
void VarArrayPut(Variant& v, const Variant& value, std::initializer_list<std::int32_t> indices);

// A short readable form for logs and test messages: "Integer 42", "OleStr 'abc'", "Null".
std::string VarDescribe(const Variant& v);
std::ostream& operator<<(std::ostream& os, const Variant& v);

// ---- inline parts ------------------------------------------------------------------------------

template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
             !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>)
Variant::Variant(T value) noexcept
{
    if constexpr (sizeof(T) == 1) {
        if constexpr (std::is_signed_v<T>) { vt_ = VT_I1; d_.i1 = value; }
        else { vt_ = VT_UI1; d_.ui1 = value; }
    } else if constexpr (sizeof(T) == 2) {
        if constexpr (std::is_signed_v<T>) { vt_ = VT_I2; d_.i2 = value; }
        else { vt_ = VT_UI2; d_.ui2 = value; }
    } else if constexpr (sizeof(T) == 4) {
        if constexpr (std::is_signed_v<T>) { vt_ = VT_I4; d_.i4 = value; }
        else { vt_ = VT_UI4; d_.ui4 = value; }
    } else {
        static_assert(sizeof(T) == 8, "integers up to 64 bits");
        if constexpr (std::is_signed_v<T>) { vt_ = VT_I8; d_.i8 = static_cast<std::int64_t>(value); }
        else { vt_ = VT_UI8; d_.ui8 = static_cast<std::uint64_t>(value); }
    }
}

template <class T> std::shared_ptr<T> Variant::objectAs() const
{
    const Variant& v = deref();
    if (v.type() != VT_DISPATCH && v.type() != VT_UNKNOWN) return nullptr;
    return std::dynamic_pointer_cast<T>(v.d_.object);
}

} // namespace kv
