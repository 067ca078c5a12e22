// VarCompareValue: variants compared as Delphi compares them.
#include "runtime/variant/Variant.h"

#include "runtime/variant/VariantAccess.h"

namespace kv {

namespace {

using Rel = VariantRelationship;

// Needs only operator< on T. Whatever is neither less nor greater counts as Equal, so this never
// answers NotEqual; only VarCompareValue's own branches do.
template <class T> Rel order(const T& a, const T& b)
{
    if (a < b) return Rel::LessThan;
    if (b < a) return Rel::GreaterThan;
    return Rel::Equal;
}

bool isObjectType(VarTypeCode t) noexcept { return t == VT_DISPATCH || t == VT_UNKNOWN; }

// The classes that VarCompareValue chooses its rule by. Date counts as Real, Currency and Decimal
// as Exact, and every other code (null, objects, errors and the rest) as Other.
enum class Family { Empty, Boolean, Integer, Real, Exact, Text, Other };

Family familyOf(VarTypeCode t) noexcept
{
    switch (t) {
    case VT_EMPTY: return Family::Empty;
    case VT_BOOL: return Family::Boolean;
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return Family::Integer;
    case VT_R4: case VT_R8: case VT_DATE: return Family::Real;
    case VT_CY: case VT_DECIMAL: return Family::Exact;
    case VT_BSTR: return Family::Text;
    default: return Family::Other;
    }
}

// Empty and Boolean count as numbers, so Empty compares as 0 and True as -1. For example, True
// against Integer 0 reads True through toInt64 as -1 and answers LessThan.
bool isNumeric(Family f) noexcept
{
    return f == Family::Empty || f == Family::Boolean || f == Family::Integer || f == Family::Real || f == Family::Exact;
}

// Numbers by value: exactly while neither side is floating, otherwise as doubles.
Rel compareNumbers(const Variant& a, const Variant& b)
{
    // Any Real side makes both doubles, so Int64 5 against Double 5.5 compares 5.0 with 5.5.
    const Family fa = familyOf(a.type()), fb = familyOf(b.type());
    if (fa == Family::Real || fb == Family::Real) return order(a.toDouble(), b.toDouble());
    if (fa == Family::Exact || fb == Family::Exact) return order(a.toDecimal(), b.toDecimal());
    // Of the integer types only VT_UI8 can exceed Int64; UI8 2^63 would overflow toInt64, so such
    // pairs go through Decimal instead.
    const bool aUnsigned = a.type() == VT_UI8, bUnsigned = b.type() == VT_UI8;
    if (!aUnsigned && !bUnsigned) return order(a.toInt64(), b.toInt64());
    return order(a.toDecimal(), b.toDecimal());
}

// Text against a number: as numbers when the text reads as one, else as texts.
Rel compareTextWithNumber(const Variant& textSide, const Variant& numberSide, bool textFirst)
{
    // Exact reading first (so "0.1" equals Currency 0.1), then floating for what no Decimal holds.
    const VarTypeCode tries[] = {familyOf(numberSide.type()) == Family::Real ? VT_R8 : VT_DECIMAL, VT_R8};
    // When the number side is Real, both tries are VT_R8. Any EVariantError from a reading moves
    // on to the next type.
    for (VarTypeCode type : tries) {
        Variant number;
        try {
            number = textSide.changeType(type);
        } catch (const EVariantError&) {
            continue;
        }
        // textFirst keeps the answer stated as VarCompareValue's left against its right, whichever
        // side holds the text.
        return textFirst ? compareNumbers(number, numberSide) : compareNumbers(numberSide, number);
    }
    // The text reads as no number, e.g. "abc" against 5. The number is printed with toString and
    // the two are compared bytewise: "abc" > "5" answers GreaterThan.
    const std::string other = numberSide.toString();
    const std::string_view text = VariantAccess::text(textSide);
    return textFirst ? order(text, std::string_view(other)) : order(std::string_view(other), text);
}

} // namespace

// Checks run in order: by-refs are followed, arrays throw, Null ranks below everything else,
// objects compare by identity, errors by code, and the families follow.
VariantRelationship VarCompareValue(const Variant& left, const Variant& right)
{
    const Variant& a = left.deref();
    const Variant& b = right.deref();
    if (a.isArray() || b.isArray()) detail::throwInvalidOp();
    const VarTypeCode ta = a.type(), tb = b.type();
    // Null equals only Null and is less than any other value, Empty included.
    if (ta == VT_NULL || tb == VT_NULL) {
        if (ta == tb) return Rel::Equal;
        return ta == VT_NULL ? Rel::LessThan : Rel::GreaterThan;
    }
    // Objects never order. They are Equal only when both sides hold the same stored object, so a
    // VT_DISPATCH and a VT_UNKNOWN with the same object are Equal.
    if (isObjectType(ta) || isObjectType(tb)) {
        if (isObjectType(ta) && isObjectType(tb) && VariantAccess::data(a).object == VariantAccess::data(b).object)
            return Rel::Equal;
        return Rel::NotEqual;
    }
    // An error equals only an error with the same scode.
    if (ta == VT_ERROR || tb == VT_ERROR) {
        if (ta == tb && VariantAccess::data(a).scode == VariantAccess::data(b).scode) return Rel::Equal;
        return Rel::NotEqual;
    }
    const Family fa = familyOf(ta), fb = familyOf(tb);
    // Texts compare bytewise and case-sensitively. Empty counts as the empty text, so Empty
    // against "" is Equal and Empty against "a" is LessThan.
    if (fa == Family::Text && fb == Family::Text) return order(VariantAccess::text(a), VariantAccess::text(b));
    if (fa == Family::Empty && fb == Family::Text) return order(std::string_view(), VariantAccess::text(b));
    if (fa == Family::Text && fb == Family::Empty) return order(VariantAccess::text(a), std::string_view());
    // Two Booleans order False < True, unlike a Boolean against a number, where True reads as -1.
    if (fa == Family::Boolean && fb == Family::Boolean) return order(a.toBool(), b.toBool());   // False < True
    if (fa == Family::Text && isNumeric(fb)) return compareTextWithNumber(a, b, true);
    if (isNumeric(fa) && fb == Family::Text) return compareTextWithNumber(b, a, false);
    if (isNumeric(fa) && isNumeric(fb)) return compareNumbers(a, b);
    // Left over are pairs with an Other type, e.g. a type code outside every family.
    return Rel::NotEqual;
}

// Throws for arrays just as VarCompareValue does; operator== is the array-aware equality.
bool VarSameValue(const Variant& a, const Variant& b)
{
    return VarCompareValue(a, b) == Rel::Equal;
}

namespace {

// Element type and bounds must both match. Byte arrays compare as one block; any other element
// type compares element by element through operator==.
bool sameArrays(const SafeArray& a, const SafeArray& b)
{
    if (a.elementType() != b.elementType() || a.bounds() != b.bounds()) return false;
    if (a.elementType() == VT_UI1) return a.byteView() == b.byteView();
    for (std::size_t i = 0; i < a.elementCount(); ++i)
        if (!(a.getFlat(i) == b.getFlat(i))) return false;
    return true;
}

} // namespace

// Unlike VarCompareValue, arrays are allowed here: an array equals only an array, and an array
// against a scalar is false.
bool operator==(const Variant& left, const Variant& right)
{
    const Variant& a = left.deref();
    const Variant& b = right.deref();
    if (a.isArray() || b.isArray()) return a.isArray() && b.isArray() && sameArrays(a.array(), b.array());
    return VarCompareValue(a, b) == Rel::Equal;
}

} // namespace kv
