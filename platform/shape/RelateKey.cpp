/*
 * Builds a relate key from one part per column, each made of a kind letter, the text's byte
 * length, a colon and the text. Integers of any width and whole floating values share kind n and
 * their decimal digits, so equal numbers meet; other reals take kind r, dates d, strings s, and
 * anything else o through toString.
 */
#include "platform/shape/RelateKey.h"

#include "runtime/text/Text.h"
#include "runtime/variant/VariantAccess.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kv::shape {

namespace {

// The length prefix keeps parts from running together: "ab","c" gives s2:abs1:c while "a","bc"
// gives s1:as2:bc.
void appendPart(std::string& key, char kind, std::string_view text)
{
    char length[24];
    const auto end = std::to_chars(length, length + sizeof length, text.size()).ptr;
    key += kind;
    key.append(length, end);
    key += ':';
    key += text;
}

template <class Integer> void appendInteger(std::string& key, Integer value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    appendPart(key, 'n', std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

std::string number(double value)
{
    char buffer[40];
    // 17 significant digits tell any two different doubles apart.
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

} // namespace

std::optional<std::string> RelateKey(const Variant* row, const std::vector<int>& columns)
{
    std::string key;
    for (int column : columns) {
        const Variant& v = row[static_cast<std::size_t>(column)].deref();
        switch (v.baseType()) {
        case VT_EMPTY:
        case VT_NULL:
            // One missing value voids the whole key, even after earlier parts were appended.
            return std::nullopt;
        case VT_I4:
            appendInteger(key, VariantAccess::data(v).i4);
            break;
        case VT_I8:
            appendInteger(key, VariantAccess::data(v).i8);
            break;
        case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_UI4: case VT_INT: case VT_BOOL:
            appendInteger(key, v.toInt64());
            break;
        case VT_UI8: case VT_UINT:
            appendInteger(key, v.toUInt64());
            break;
        case VT_R4: case VT_R8: case VT_CY: case VT_DECIMAL: {
            // 3.0 becomes n1:3, the same part as an I4 3, while 2.5 becomes r3:2.5; the bound
            // keeps the cast to long long in range.
            const double d = v.toDouble();
            // Whole numbers meet the integers they equal.
            if (std::nearbyint(d) == d && std::fabs(d) < 9.2e18)
                appendInteger(key, static_cast<long long>(d));
            else
                appendPart(key, 'r', number(d));
            break;
        }
        case VT_DATE:
            appendPart(key, 'd', number(v.toDouble()));
            break;
        case VT_BSTR:
            appendPart(key, 's', textView(v));
            break;
        default:
            appendPart(key, 'o', v.toString());
        }
    }
    return key;
}

bool SameFieldName(std::string_view a, std::string_view b)
{
    return kv::text::equalsIgnoreCase(a, b);
}

} // namespace kv::shape
