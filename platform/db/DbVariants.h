#pragma once
// Null-safe reading and comparing of the variants that recordset fields hold, and the decimal and
// thousands separators captured once at program start (decimal fields, the client dataset and the
// grid's numeric keys use them, whatever a thread sets later).

#include "runtime/variant/Variant.h"

#include <string>

namespace kv {

// The separators of the regional settings as the program found them at start-up.
char StartupDecimalSeparator();
char StartupThousandSeparator();

// The integer value; 0 for Empty and Null. Other values convert as Variant::toInt32 does (a text
// that is no number raises the variant cast error).
std::int32_t VarToInt(const Variant& v);

// The value as text in UTF-16; empty for Empty and Null.
std::u16string VarToWide(const Variant& v);

// A copy of the variant. A decimal (type 14 itself, not by reference) is written as text and read
// back with the start-up decimal separator, which gives the platform's decimal value the data
// controls compare with (the platform keeps decimals as VT_DECIMAL, so the type stays 14).
Variant CopyBcdVariant(const Variant& v);

// Equality as the recordset copy needs it: both sides pass through CopyBcdVariant; Empty equals only
// Empty and Null only Null; two byte arrays are equal when their bounds and every byte are; any
// other pair compares as variants (numbers by value across types, texts with case).
bool VariantsEqual(const Variant& a, const Variant& b);

} // namespace kv
