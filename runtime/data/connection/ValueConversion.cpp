/*
 * Converts values between the runtime's Variant and Qt's QVariant. toBindValue shapes a parameter
 * for the driver of a database type, and fromColumnValue turns what a driver returns into a
 * Variant of the field's declared type. Dates cross as ISO text for SQLite and PostgreSQL, so
 * isoDateTimeText and parseIsoDateTime form a pair, with parseTime and digits as their fixed-width
 * readers. Text results go through textVariant, a UTF-16 to UTF-8 encoder that writes into a
 * buffer kept per thread. A column value that cannot be read as its type ends in cannotConvert.
 */
#include "runtime/data/connection/ValueConversion.h"

#include "runtime/data/RecordsetErrors.h"
#include "runtime/data/connection/ProviderError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kv::connection_detail {

namespace {

// A null QVariant that still carries the QString type, unlike a default-constructed one, which is
// invalid.
QVariant nullValue() { return QVariant(QMetaType::fromType<QString>()); }

QVariant exactNumber(const Variant& value, DatabaseType type)
{
    // SQLite keeps decimals as REAL anyway; the others get exact text that the column converts.
    if (type == DatabaseType::SQLITE)
        return QVariant(value.toDouble());
    // CY and DECIMAL values are printed through their own toString, so their digits never pass
    // through a double.
    const std::string text = value.baseType() == VT_CY ? value.toCurrency().toString() : value.toDecimal().toString();
    return QVariant(QString::fromStdString(text));
}

QVariant dateValue(TDateTime value, DatabaseType type)
{
    if (type == DatabaseType::SQLITE || type == DatabaseType::PGSQL)
        return QVariant(QString::fromStdString(isoDateTimeText(value)));
    // Every other type gets a QDateTime built from the decoded fields.
    const DateParts p = DecodeDateTime(value);
    // UTC keeps the fields as they are: a local time in a daylight-saving gap would move.
    return QVariant(QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond), Qt::UTC));
}

// Reads exactly count decimal digits starting at pos. The result is -1 when the string is too
// short or any of those characters is not a digit, so callers test for a negative. For example,
// digits("12:30", 3, 2) is 30.
int digits(std::string_view s, std::size_t pos, std::size_t count)
{
    if (pos + count > s.size())
        return -1;
    int n = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

std::optional<TDateTime> parseTime(std::string_view s)
{
    // Both fields are read before the size and colon checks, and digits already rejects a string
    // too short for them. So "9:30" fails, because position 1 is ':' rather than a digit.
    const int h = digits(s, 0, 2), m = digits(s, 3, 2);
    if (h < 0 || m < 0 || s.size() < 5 || s[2] != ':')
        return std::nullopt;
    int sec = 0, ms = 0;
    std::size_t pos = 5;
    if (pos < s.size() && s[pos] == ':') {
        sec = digits(s, pos + 1, 2);
        if (sec < 0)
            return std::nullopt;
        pos += 3;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            // Fraction digits are weighted 100, 10, 1 and then 0. So ".5" gives 500 ms, and any
            // digits past the third are consumed but add nothing.
            int scale = 100;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                ms += (s[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
        }
    }
    // What may follow is a zone offset ("+01", "Z"), which a naive date-time ignores.
    if (pos < s.size() && s[pos] != '+' && s[pos] != '-' && s[pos] != 'Z' && s[pos] != ' ')
        return std::nullopt;
    // An EConvertError from EncodeTime becomes no result instead of leaving this function.
    try {
        return EncodeTime(h, m, sec, ms);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// A driver's text as a text variant: UTF-16 straight to UTF-8 in a buffer kept for the thread, so
// a value costs the variant's one allocation. An unpaired surrogate becomes U+FFFD.
Variant textVariant(const QString& text)
{
    // thread_local lets the buffer grow once and be reused by later calls on the same thread. It
    // is only ever enlarged, never shrunk.
    thread_local std::string buffer;
    const std::size_t units = static_cast<std::size_t>(text.size());
    if (buffer.size() < units * 3)
        buffer.resize(units * 3);   // at most three bytes a unit (a pair makes four from two)
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = p + units;
    char* out = buffer.data();
    while (p < end) {
        // Runs of ASCII, four units at a time.
        while (end - p >= 4) {
            std::uint64_t four;
            std::memcpy(&four, p, sizeof four);
            // The mask keeps bits 7 to 15 of each 16-bit unit, so the word is zero only when all
            // four units are below 0x80. Because the mask is the same in every lane, the test does
            // not depend on byte order.
            if (four & 0xFF80FF80FF80FF80ull)
                break;
            out[0] = static_cast<char>(p[0]);
            out[1] = static_cast<char>(p[1]);
            out[2] = static_cast<char>(p[2]);
            out[3] = static_cast<char>(p[3]);
            out += 4;
            p += 4;
        }
        if (p == end)
            break;
        char32_t c = *p++;
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A lone low surrogate, or a high one at the end or before
        // a non-low unit, becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
            else
                c = 0xFFFD;
        }
        // The lead byte depends on the length: under 0x800 takes two bytes, under 0x10000 three,
        // and above that four. The shared last line writes the low six bits. For example, U+00E9
        // gives C3 A9.
        if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    // The view covers only the bytes written, not the whole buffer, which may be longer from an
    // earlier call.
    return Variant(std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data())));
}

[[noreturn]] void cannotConvert(const FieldDef& field, DatabaseType type)
{
    // 22018 is the SQL standard SQLSTATE for an invalid character value for cast.
    provider_errors::DriverFailure f{type, "The value of column '" + field.name + "' cannot be converted to its type.", "", "22018"};
    provider_errors::raise(f);
}

} // namespace

std::string isoDateTimeText(TDateTime value)
{
    const DateParts p = DecodeDateTime(value);
    char buffer[32];
    // Fixed-width, zero-padded fields keep textual and time order the same. Milliseconds are
    // appended only when non-zero, so 12:30:05.000 prints as 12:30:05 and 12:30:05.250 keeps its
    // fraction.
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                          p.second);
    if (p.millisecond != 0)
        n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), ".%03d", p.millisecond);
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::optional<TDateTime> parseIsoDateTime(std::string_view s)
{
    // Trailing blanks are dropped first, so a value padded with spaces still parses.
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    // A date is recognised by dashes at positions 4 and 7. Anything else is tried as a bare time.
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
        if (y < 0 || mo < 0 || d < 0)
            return std::nullopt;
        TDateTime date;
        try {
            date = EncodeDate(y, mo, d);
        } catch (const EConvertError&) {
            return std::nullopt;
        }
        if (s.size() == 10)
            return date;
        if (s[10] != ' ' && s[10] != 'T')
            return std::nullopt;
        // What follows the separator goes to parseTime, which accepts a trailing zone marker but
        // ignores it.
        auto time = parseTime(s.substr(11));
        if (!time)
            return std::nullopt;
        return ComposeDateTime(date, *time);
    }
    return parseTime(s);
}

QVariant toBindValue(const Variant& input, DatabaseType type)
{
    const Variant& value = input.deref();
    if (value.isArray()) {
        // Only a byte array binds, as a QByteArray. Any other array raises the invalid-argument
        // error for ADODB.Parameter.
        if (value.type() == (VT_ARRAY | VT_UI1)) {
            const std::string_view raw = value.array().byteView();
            return QVariant(QByteArray(raw.data(), static_cast<qsizetype>(raw.size())));
        }
        recordset_errors::invalidArgument("ADODB.Parameter");
    }
    switch (value.baseType()) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_ERROR: return nullValue();
    case VT_BOOL: return QVariant(value.toBool());
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_UI1:
    // Types whose whole range fits a signed 32-bit int bind as int. VT_UI4 and VT_UINT go to 64
    // bits because their upper range does not fit.
    case VT_UI2: return QVariant(value.toInt32());
    case VT_UI4:
    case VT_I8:
    case VT_UINT: return QVariant(static_cast<qlonglong>(value.toInt64()));
    // VT_UI8 stays unsigned, so values above the signed 64-bit maximum keep their value.
    case VT_UI8: return QVariant(static_cast<qulonglong>(value.toUInt64()));
    case VT_R4:
    case VT_R8: return QVariant(value.toDouble());
    case VT_CY:
    case VT_DECIMAL: return exactNumber(value, type);
    case VT_DATE: return dateValue(value.toDate(), type);
    case VT_BSTR: return QVariant(QString::fromStdString(value.textValue()));
    default: recordset_errors::invalidArgument("ADODB.Parameter");
    }
}

Variant fromColumnValue(const QVariant& value, const FieldDef& field, DatabaseType type)
{
    // Both a null and an invalid QVariant read as Null before the field type is looked at.
    if (value.isNull() || !value.isValid())
        return Variant::null();
    const int id = value.metaType().id();
    const bool isText = id == QMetaType::QString || id == QMetaType::QByteArray;
    bool ok = true;
    switch (field.type) {
    case adBoolean: {
        if (id == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            // Text is lowered and trimmed before matching, so " TRUE " is true. Anything outside
            // the list, such as "no" or "2", is false.
            return Variant(t == "1" || t == "t" || t == "true" || t == "y" || t == "yes");
        }
        return Variant(value.toLongLong(&ok) != 0 || value.toBool());
    }
    case adTinyInt: case adSmallInt: case adInteger: case adUnsignedTinyInt: case adUnsignedSmallInt:
    case adUnsignedInt: case adBigInt: {
        // A LongLong is read straight from the variant's storage. Any other type goes through
        // toLongLong with ok checked, so text such as "abc" raises.
        const qlonglong n = id == QMetaType::LongLong ? *static_cast<const qlonglong*>(value.constData()) : value.toLongLong(&ok);
        if (!ok)
            cannotConvert(field, type);
        switch (field.type) {
        // The casts keep the low bits: 70000 read for adSmallInt gives 70000 - 65536 = 4464.
        case adSmallInt: return Variant(static_cast<std::int16_t>(n));
        case adInteger: return Variant(static_cast<std::int32_t>(n));
        case adUnsignedTinyInt: return Variant(static_cast<std::uint8_t>(n));
        default: return Variant(static_cast<std::int64_t>(n));
        }
    }
    case adUnsignedBigInt: {
        const qulonglong n = value.toULongLong(&ok);
        if (!ok)
            cannotConvert(field, type);
        return Variant(static_cast<std::uint64_t>(n));
    }
    case adSingle: case adDouble: {
        const double d = id == QMetaType::Double ? *static_cast<const double*>(value.constData()) : value.toDouble(&ok);
        if (!ok)
            cannotConvert(field, type);
        return field.type == adSingle ? Variant(static_cast<float>(d)) : Variant(d);
    }
    case adNumeric: case adDecimal: case adVarNumeric: case adCurrency: {
        std::optional<Decimal> dec;
        if (isText) {
            std::string t = value.toString().toStdString();
            // For example, "$1,234.50" becomes "1234.50" before Decimal::tryParse.
            std::erase_if(t, [](char c) { return c == '$' || c == ',' || c == ' '; });   // PostgreSQL money
            dec = Decimal::tryParse(t);
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            dec = Decimal::fromDouble(value.toDouble());
        } else {
            const qlonglong n = value.toLongLong(&ok);
            if (ok)
                dec = Decimal::fromInt64(n);
        }
        if (!dec)
            cannotConvert(field, type);
        if (field.type == adCurrency) {
            auto cy = dec->toCurrency();
            // A currency that toCurrency cannot produce is reported as a conversion failure, like
            // unparsable text.
            if (!cy)
                cannotConvert(field, type);
            return Variant(*cy);
        }
        // A declared scale is the scale of every value, as the database reports it.
        if (field.numericScale > 0 || field.precision > 0)
            dec = dec->rescaled(field.numericScale);
        return Variant(*dec);
    }
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: {
        // Qt date and time values are taken field by field, so no time zone conversion is applied.
        if (id == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            return Variant::fromDate(EncodeDateTime(dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                                                    dt.time().minute(), dt.time().second(), dt.time().msec()));
        }
        if (id == QMetaType::QDate) {
            const QDate d = value.toDate();
            return Variant::fromDate(EncodeDate(d.year(), d.month(), d.day()));
        }
        if (id == QMetaType::QTime) {
            const QTime t = value.toTime();
            return Variant::fromDate(EncodeTime(t.hour(), t.minute(), t.second(), t.msec()));
        }
        if (isText) {
            if (auto d = parseIsoDateTime(value.toString().toStdString()))
                return Variant::fromDate(*d);
            cannotConvert(field, type);
        }
        const double serial = value.toDouble(&ok);   // an OLE date serial stored as a number
        // NaN and infinities are refused rather than stored as a date.
        if (!ok || !std::isfinite(serial))
            cannotConvert(field, type);
        return Variant::fromDate(serial);
    }
    case adBinary: case adVarBinary: case adLongVarBinary: {
        // toByteArray accepts text as well, which arrives here as its UTF-8 bytes.
        const QByteArray bytes = value.toByteArray();
        return Variant::bytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    default: {
        // Byte arrays and strings are read in place through constData. Any other type is first
        // turned into a QString.
        if (id == QMetaType::QByteArray) {
            const QByteArray& bytes = *static_cast<const QByteArray*>(value.constData());
            return Variant(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        }
        if (id == QMetaType::QString)
            return textVariant(*static_cast<const QString*>(value.constData()));
        return textVariant(value.toString());
    }
    }
}

} // namespace kv::connection_detail
