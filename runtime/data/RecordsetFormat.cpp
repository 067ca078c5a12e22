/*
 * Saves a recordset as a byte string and loads it back. save first reserves a header-sized gap,
 * and BodyWriter appends the body: the open flag, the field definitions, the properties, then the
 * cursor's rows as tagged values, with chapter recordsets nested inline. finish then fills the
 * header with magic, version, zero flags, body length and a CRC-32 of the body. load checks that
 * header exactly, then BodyReader parses the body. Every count is bounded by the bytes left and
 * every allocation is charged to a RecordsetLoadBudget sized from the body. install finally gives
 * the recordset the new store and a fresh cursor.
 */
#include "runtime/data/RecordsetFormat.h"

#include "runtime/data/CursorView.h"
#include "runtime/data/Recordset.h"
#include "runtime/data/RecordsetErrors.h"
#include "runtime/data/RecordsetLoadBudget.h"
#include "runtime/data/RecordsetStore.h"
#include "runtime/variant/VariantAccess.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <string>

namespace kv::data_detail {

// put, get and both fixed helpers copy values in native byte order, so the build is stopped on any
// host whose order differs from the stored one.
static_assert(std::endian::native == std::endian::little, "the format is little-endian; add byte swaps");

namespace {

namespace err = recordset_errors;

// A value starts with its OLE type code; arrays with kTagArray. Objects then say nil or recordset.
constexpr std::uint8_t kTagArray = 0x40;
// This kind byte follows the tag of a VT_DISPATCH or VT_UNKNOWN value; only a recordset ever
// follows it.
constexpr std::uint8_t kObjectNil = 0;
constexpr std::uint8_t kObjectRecordset = 1;

// Row header: the state in bits 0-1 (0 unmodified, 1 new, 2 modified, 3 deleted), then flags.
constexpr std::uint8_t kRowStateMask = 0x03;
// When set, original values follow the current ones. The reader demands this flag on modified rows
// and refuses it on unmodified or new rows.
constexpr std::uint8_t kRowHasOriginals = 0x04;
// When set, a varuint conflict status follows the header byte, before the values.
constexpr std::uint8_t kRowHasConflict = 0x08;
// The reader rejects a row header with any bit outside these.
constexpr std::uint8_t kRowKnownBits = kRowStateMask | kRowHasOriginals | kRowHasConflict;

// This is zlib's CRC-32 seeded with 0 and taken over the body only; the header is not covered.
std::uint32_t crcOf(const char* data, std::size_t size)
{
    return static_cast<std::uint32_t>(crc32_z(0L, reinterpret_cast<const Bytef*>(data), size));
}

// memcpy lets these read and write at any byte position in the buffer, aligned or not.
template <class T> void put(char* at, T value) { std::memcpy(at, &value, sizeof(T)); }
template <class T> T get(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// ---- Writing -----------------------------------------------------------------------------------

class BodyWriter {
public:
    // Appending into reserved capacity: growth copies what is there but never zero-fills.
    void reserve(std::size_t n) { buf_.reserve(n); }
    template <class T> void fixed(T value) { buf_.append(reinterpret_cast<const char*>(&value), sizeof(T)); }
    void u8(std::uint8_t v) { buf_.push_back(static_cast<char>(v)); }
    // Seven bits go in each byte, low group first, with the high bit set on every byte but the
    // last. For example, 300 (0x12C) is written as 0xAC 0x02.
    void varuint(std::uint64_t v)
    {
        while (v >= 0x80) {
            u8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<std::uint8_t>(v));
    }
    void raw(const void* data, std::size_t n) { buf_.append(static_cast<const char*>(data), n); }
    void text(std::string_view s)
    {
        // Text is a varuint byte length followed by the bytes, with no terminator.
        varuint(s.size());
        buf_.append(s.data(), s.size());
    }

    void recordset(const Recordset& rs, int depth);
    void value(const Variant& v, int depth);
    std::string finish(std::size_t headerSize);

private:
    void array(const SafeArray& a, int depth);
    void properties(const PropertyList& list, int depth);
    void rows(const RecordsetStore& s, const CursorView& cursor, int depth);

    std::string buf_;
};

[[noreturn]] void cannotSave(const std::string& why)
{
    err::raise(adErrInvalidArgument, "The recordset cannot be saved: " + why);
}

void BodyWriter::recordset(const Recordset& rs, int depth)
{
    // depth rises by one for each nested chapter, property value and array level. The reader
    // checks the same kMaxDepth at the same points.
    if (depth >= RecordsetFormat::kMaxDepth) cannotSave("chapters nest too deep");
    const RecordsetStore& s = RecordsetFormat::storeOf(rs);
    const CursorView* cursor = RecordsetFormat::cursorOf(rs);
    // A recordset with no cursor is saved with state 0 and its definitions only. load refuses that
    // state at the top level.
    u8(cursor ? 1 : 0);
    varuint(s.fields.size());
    for (const FieldDef& f : s.fields) {
        text(f.name);
        // The order is name, 16-bit type, 32-bit size, a byte each for precision and scale, 32-bit
        // attributes, then properties. BodyReader::field reads the same order.
        fixed<std::uint16_t>(static_cast<std::uint16_t>(f.type));
        fixed<std::int32_t>(f.definedSize);
        u8(f.precision);
        u8(f.numericScale);
        fixed<std::int32_t>(f.attributes);
        properties(f.properties, depth);
    }
    properties(s.properties, depth);
    if (cursor) rows(s, *cursor, depth);
}

void BodyWriter::properties(const PropertyList& list, int depth)
{
    varuint(static_cast<std::uint64_t>(list.Count()));
    for (const auto& p : list.items()) {
        text(p.name);
        value(p.value, depth + 1);
    }
}

// Only slots for which the cursor's inGroup is true are saved, in slot order. The count written is
// the number kept, not slotCount.
void BodyWriter::rows(const RecordsetStore& s, const CursorView& cursor, int depth)
{
    std::vector<std::uint32_t> slots;
    slots.reserve(s.slotCount());
    for (std::uint32_t slot = 0; slot < s.slotCount(); ++slot)
        if (cursor.inGroup(slot)) slots.push_back(slot);
    varuint(slots.size());
    const std::size_t n = s.fields.size();
    for (const std::uint32_t slot : slots) {
        const RowInfo& info = s.row(slot);
        const bool originals = info.original != RowInfo::kNoOriginal;
        std::uint8_t header = 0;
        // Any state other than New, Modified or Deleted is written as 0, unmodified.
        switch (info.state) {
        case RowState::New: header = 1; break;
        case RowState::Modified: header = 2; break;
        case RowState::Deleted: header = 3; break;
        default: header = 0; break;
        }
        if (originals) header |= kRowHasOriginals;
        if (info.conflict) header |= kRowHasConflict;
        u8(header);
        // The status is written only when it is nonzero; the reader rejects a zero status.
        if (info.conflict) varuint(static_cast<std::uint32_t>(info.conflict));
        const Variant* cells = s.cellsOf(slot);
        for (std::size_t i = 0; i < n; ++i) value(cells[i], depth);
        // Originals come after the current values, and only for rows that hold an index into
        // s.originals.
        if (originals)
            for (const Variant& v : s.originals[info.original]) value(v, depth);
    }
}

void BodyWriter::array(const SafeArray& a, int depth)
{
    if (depth >= RecordsetFormat::kMaxDepth) cannotSave("values nest too deep");
    u8(kTagArray);
    // The element type goes out as 16 bits and the rank as one byte. The reader refuses a rank of
    // 0 or above 64.
    fixed<std::uint16_t>(a.elementType());
    u8(static_cast<std::uint8_t>(a.dimCount()));
    for (const ArrayBound& b : a.bounds()) {
        fixed<std::int32_t>(b.low);
        // Each dimension is saved as its low bound and element count; bounds 1 to 10 give low 1
        // and count 10. The subtraction is done in 64 bits so that the full int32 range cannot
        // overflow.
        fixed<std::uint32_t>(static_cast<std::uint32_t>(std::int64_t(b.high) - b.low + 1));
    }
    // Byte arrays go out as raw bytes with no tag per element.
    if (a.elementType() == VT_UI1) {
        const auto bytes = a.bytes();
        raw(bytes.data(), bytes.size());
        return;
    }
    // Every other element is written as a full tagged value, even when the array has a fixed
    // element type. That is why minElementBytes counts a tag for each element.
    for (std::size_t i = 0; i < a.elementCount(); ++i) value(a.getFlat(i), depth + 1);
}

void BodyWriter::value(const Variant& ref, int depth)
{
    // deref follows a reference, so the value referred to is saved rather than the reference.
    const Variant& v = ref.deref();
    VarTypeCode type = v.type();
    if (type & VT_ARRAY) return array(v.array(), depth);
    // VT_INT and VT_UINT are saved under the 32-bit tags. The reader has no case for those two
    // tags, so they come back as I4 and UI4.
    if (type == VT_INT) type = VT_I4;
    if (type == VT_UINT) type = VT_UI4;
    u8(static_cast<std::uint8_t>(type));
    switch (type) {
    case VT_EMPTY:
    case VT_NULL: return;
    // The tag is already written, so each case writes only the payload, in the width the reader
    // takes. A VT_I2, for example, takes 2 bytes, 3 with its tag.
    case VT_I1: return fixed<std::int8_t>(static_cast<std::int8_t>(v.toInt32()));
    case VT_UI1: return fixed<std::uint8_t>(v.toUInt8());
    case VT_I2: return fixed<std::int16_t>(v.toInt16());
    case VT_UI2: return fixed<std::uint16_t>(static_cast<std::uint16_t>(v.toUInt32()));
    case VT_I4: return fixed<std::int32_t>(v.toInt32());
    case VT_UI4: return fixed<std::uint32_t>(v.toUInt32());
    case VT_I8: return fixed<std::int64_t>(v.toInt64());
    case VT_UI8: return fixed<std::uint64_t>(v.toUInt64());
    case VT_R4: return fixed<float>(v.toSingle());
    case VT_R8: return fixed<double>(v.toDouble());
    case VT_CY: return fixed<std::int64_t>(v.toCurrency().raw());
    case VT_DATE: return fixed<double>(v.toDate());
    // A Boolean is one byte, 0 or 1; the reader refuses any other byte.
    case VT_BOOL: return u8(v.toBool() ? 1 : 0);
    case VT_ERROR: return fixed<std::int32_t>(v.toError());
    case VT_BSTR: return text(textView(v));
    // The 96-bit magnitude is written as three 32-bit words, then a scale byte and a sign byte: 15
    // bytes with the tag, the same as minElementBytes gives.
    case VT_DECIMAL: {
        const Decimal d = v.toDecimal();
        fixed<std::uint32_t>(d.lo());
        fixed<std::uint32_t>(d.mid());
        fixed<std::uint32_t>(d.hi());
        u8(static_cast<std::uint8_t>(d.scale()));
        return u8(d.isNegative() ? 1 : 0);
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        const ObjectRef object = v.toObject();
        // A null object is saved as the nil kind. Any other object must be a Recordset, and it is
        // saved as a nested body one level deeper.
        if (!object) return u8(kObjectNil);
        const auto child = std::dynamic_pointer_cast<Recordset>(object);
        if (!child) cannotSave("a value holds an object of class " + object->className());
        u8(kObjectRecordset);
        return recordset(*child, depth + 1);
    }
    // Any variant type without a case here stops the save.
    default: cannotSave("a value has the variant type " + std::to_string(type));
    }
}

std::string BodyWriter::finish(std::size_t headerSize)
{
    // The body excludes the zeroed gap that save wrote first. The header holds the magic at offset
    // 0, the version at 4, zero flags at 6, the body length at 8 and the CRC at 16.
    const std::size_t body = buf_.size() - headerSize;
    char* h = buf_.data();
    std::memcpy(h, RecordsetFormat::kMagic, 4);
    put<std::uint16_t>(h + 4, RecordsetFormat::kVersion);
    put<std::uint16_t>(h + 6, 0);
    put<std::uint64_t>(h + 8, body);
    put<std::uint32_t>(h + 16, crcOf(h + headerSize, body));
    return std::move(buf_);
}

// ---- Reading -----------------------------------------------------------------------------------

// What the reader charges to its budget besides the values' own variants: one heap block's
// bookkeeping, a recordset object with its store and cursor, and the cursor's share of a row.
constexpr std::size_t kHeapBlockBytes = 16;
// This is charged once for each recordset read, nested chapters included.
constexpr std::size_t kRecordsetObjectBytes =
    sizeof(Recordset) + sizeof(RecordsetStore) + sizeof(CursorView) + 3 * kHeapBlockBytes;
constexpr std::size_t kCursorBytesPerRow = sizeof(std::uint32_t) + sizeof(std::uint8_t) + sizeof(std::int64_t);

// The fewest bytes that an element of an array of this type takes in the data: the writer saves
// each element as a value of the array's own type (bytes of a byte array raw, without a tag).
std::size_t minElementBytes(VarTypeCode elementType)
{
    // Each size counts the tag byte. An I4 element is a tag plus 4 bytes, so 5, and a BSTR is at
    // least a tag and a one-byte length, so 2. A VT_VARIANT element can be a bare VT_EMPTY tag, so
    // 1; an unknown type also gets the floor of 1.
    switch (elementType) {
    case VT_UI1:
    case VT_VARIANT: return 1;
    case VT_I1:
    case VT_BOOL:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN: return 2;
    case VT_I2:
    case VT_UI2: return 3;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 5;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 9;
    case VT_DECIMAL: return 15;
    default: return 1;
    }
}

class BodyReader {
public:
    BodyReader(const char* p, std::size_t n, RecordsetLoadBudget& budget) : p_(p), end_(p + n), budget_(budget) {}

    std::size_t left() const noexcept { return static_cast<std::size_t>(end_ - p_); }
    // The top-level body: rows beyond maxRows (0: no limit) are not read.
    std::shared_ptr<RecordsetStore> recordset(std::int32_t maxRows, bool& open, bool& cut, int depth);

private:
    // Every read goes through take, so nothing is read past end_. what names the item in the error
    // message.
    const char* take(std::size_t n, const char* what)
    {
        if (n > left()) err::badFormat(std::string(what) + " runs past the end of the data");
        const char* r = p_;
        p_ += n;
        return r;
    }
    template <class T> T fixed(const char* what) { return get<T>(take(sizeof(T), what)); }
    std::uint8_t u8(const char* what) { return static_cast<std::uint8_t>(*take(1, what)); }
    std::uint64_t varuint(const char* what)
    {
        std::uint64_t v = 0;
        // At most ten bytes are read, at shifts 0 to 63. If the tenth byte still has its high bit
        // set, the number is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = u8(what);
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        err::badFormat(std::string(what) + " is not a valid number");
    }
    // A count of items of at least `minBytes` each: never more than the bytes left can hold.
    std::size_t count(std::size_t minBytes, const char* what)
    {
        const std::uint64_t n = varuint(what);
        // With 100 bytes left and items of at least 14 bytes each, at most 7 items are allowed. A
        // larger count is rejected before anything is reserved, so reservations stay bounded by
        // the data.
        if (n > left() / std::max<std::size_t>(minBytes, 1)) err::badFormat(std::string(what) + " is larger than the data");
        return static_cast<std::size_t>(n);
    }
    std::string_view text(const char* what)
    {
        const std::uint64_t n = varuint(what);
        if (n > left()) err::badFormat(std::string(what) + " runs past the end of the data");
        // The view points into the input bytes.
        return {take(static_cast<std::size_t>(n), what), static_cast<std::size_t>(n)};
    }

    Variant value(int depth);
    Variant array(int depth);
    PropertyList properties(int depth);
    FieldDef field(int depth);
    void rows(RecordsetStore& s, std::int32_t maxRows, bool& cut, int depth);

    const char* p_;
    const char* end_;
    RecordsetLoadBudget& budget_;
};

Variant BodyReader::value(int depth)
{
    // A tag is one of the writer's variant type codes or kTagArray. VT_INT and VT_UINT fall to the
    // default case and are refused.
    const std::uint8_t tag = u8("value type");
    switch (tag) {
    case VT_EMPTY: return Variant();
    case VT_NULL: return Variant::null();
    case VT_I1: return Variant(fixed<std::int8_t>("value"));
    case VT_UI1: return Variant(fixed<std::uint8_t>("value"));
    case VT_I2: return Variant(fixed<std::int16_t>("value"));
    case VT_UI2: return Variant(fixed<std::uint16_t>("value"));
    case VT_I4: return Variant(fixed<std::int32_t>("value"));
    case VT_UI4: return Variant(fixed<std::uint32_t>("value"));
    case VT_I8: return Variant(fixed<std::int64_t>("value"));
    case VT_UI8: return Variant(fixed<std::uint64_t>("value"));
    case VT_R4: return Variant(fixed<float>("value"));
    case VT_R8: return Variant(fixed<double>("value"));
    case VT_CY: return Variant(Currency::fromRaw(fixed<std::int64_t>("value")));
    case VT_DATE: {
        // OLE dates run from year 100 to 9999; anything else cannot have been saved from a date.
        const double date = fixed<double>("value");
        if (!(date >= -657434.0 && date < 2958466.0)) err::badFormat("a date value is out of range");
        return Variant::fromDate(date);
    }
    case VT_ERROR: return Variant::error(fixed<std::int32_t>("value"));
    case VT_BOOL: {
        const std::uint8_t b = u8("value");
        if (b > 1) err::badFormat("a Boolean value is neither 0 nor 1");
        return Variant(b == 1);
    }
    case VT_BSTR: {
        const std::string_view t = text("text value");
        // A string is charged its length plus one heap block before its Variant is built.
        budget_.charge(kHeapBlockBytes + t.size());
        return Variant(t);
    }
    case VT_DECIMAL: {
        const auto lo = fixed<std::uint32_t>("value");
        const auto mid = fixed<std::uint32_t>("value");
        const auto hi = fixed<std::uint32_t>("value");
        const std::uint8_t scale = u8("value");
        const std::uint8_t negative = u8("value");
        // A scale above Decimal::MaxScale, or a sign byte other than 0 or 1, is refused.
        if (scale > Decimal::MaxScale || negative > 1) err::badFormat("a decimal value is out of range");
        return Variant(Decimal::fromParts(lo, mid, hi, scale, negative == 1));
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        const std::uint8_t kind = u8("object kind");
        ObjectRef object;
        if (kind == kObjectRecordset) {
            bool open = false, cut = false;
            // A nested recordset is read with no row limit, so its cut flag stays false. It may be
            // closed, and it gets its own Recordset through install.
            auto store = recordset(0, open, cut, depth + 1);
            auto child = Recordset::Create();
            RecordsetFormat::install(*child, std::move(store), open);
            object = child;
        } else if (kind != kObjectNil) {
            err::badFormat("an object value is of an unknown kind");
        }
        // The tag picks the wrapper, so a value saved as VT_DISPATCH loads as a dispatch and one
        // saved as VT_UNKNOWN loads as unknown.
        return tag == VT_DISPATCH ? Variant::dispatch(std::move(object)) : Variant::unknown(std::move(object));
    }
    case kTagArray: return array(depth);
    default: err::badFormat("a value has the unknown type " + std::to_string(tag));
    }
}

Variant BodyReader::array(int depth)
{
    if (depth >= RecordsetFormat::kMaxDepth) err::badFormat("values nest too deep");
    const auto elementType = fixed<std::uint16_t>("array element type");
    const std::uint8_t dims = u8("array rank");
    // The writer stores the rank in one byte; only ranks 1 to 64 are accepted.
    if (dims == 0 || dims > 64) err::badFormat("an array rank is out of range");
    std::vector<ArrayBound> bounds;
    std::size_t total = 1;
    for (int d = 0; d < dims; ++d) {
        const auto low = fixed<std::int32_t>("array bound");
        const auto count = fixed<std::uint32_t>("array bound");
        // low 5 with count 10 gives a high bound of 14, and a count of 0 gives high = low - 1, an
        // empty dimension. The check keeps the high bound within int32 on the upper side.
        if (std::int64_t(low) + count - 1 > INT32_MAX) err::badFormat("an array bound is out of range");
        bounds.push_back({low, static_cast<std::int32_t>(std::int64_t(low) + count - 1)});
        // Checking before multiplying keeps total from overflowing, because total times count can
        // never pass the bytes left. With 1000 bytes left and counts 100 then 20, total is 100
        // after the first dimension, and 100 > 1000 / 20 rejects the array.
        if (count != 0 && total > left() / count) err::badFormat("an array is larger than the data");
        total *= count;
    }
    // Every element takes its type's smallest size, so no array is larger than the bytes left.
    if (total > left() / minElementBytes(elementType)) err::badFormat("an array is larger than the data");
    budget_.charge(sizeof(SafeArray) + kHeapBlockBytes + dims * sizeof(ArrayBound));
    // Each element is charged one byte in a byte array and one Variant otherwise.
    budget_.charge(total, elementType == VT_UI1 ? 1 : sizeof(Variant));
    SafeArray result(elementType, std::move(bounds));
    if (elementType == VT_UI1) {
        const char* raw = take(total, "array bytes");
        // total is 0 when any dimension is empty, and then nothing is copied.
        if (total) std::memcpy(result.bytes().data(), raw, total);
    } else if (elementType == VT_VARIANT) {
        // Moved into place, so an array nested in arrays is built once instead of copied at every level.
        std::vector<std::int32_t> index;
        // The walk starts at the low bounds. With bounds 0..1 and 0..2, it visits (0,0), (1,0),
        // (0,1), (1,1), (0,2), (1,2).
        for (const ArrayBound& b : result.bounds()) index.push_back(b.low);
        for (std::size_t i = 0; i < total; ++i) {
            result.at(index) = value(depth + 1);
            for (std::size_t d = 0; d < index.size(); ++d) {   // the next index, first one fastest
                if (index[d] < result.bounds()[d].high) {
                    ++index[d];
                    break;
                }
                index[d] = result.bounds()[d].low;
            }
        }
    } else {
        // Typed elements are still read as full tagged values and stored by flat position.
        for (std::size_t i = 0; i < total; ++i) result.putFlat(i, value(depth + 1));
    }
    return Variant(std::move(result));
}

PropertyList BodyReader::properties(int depth)
{
    PropertyList list;
    // Each property takes at least a one-byte name length and a value tag.
    const std::size_t n = count(2, "property count");
    for (std::size_t i = 0; i < n; ++i) {
        std::string name(text("property name"));
        budget_.charge(sizeof(NamedProperty) + name.size());
        list.append(name, value(depth + 1));
    }
    return list;
}

FieldDef BodyReader::field(int depth)
{
    FieldDef f;
    f.name = std::string(text("field name"));
    budget_.charge(f.name.size());
    const auto type = fixed<std::uint16_t>("field type");
    // An unknown type is refused here because rows later looks up each field's DataTypeInfo and
    // fits dereferences it.
    if (!dataTypeInfo(type)) err::badFormat("field '" + f.name + "' has the unknown type " + std::to_string(type));
    f.type = static_cast<DataTypeEnum>(type);
    f.definedSize = fixed<std::int32_t>("field size");
    if (f.definedSize < 0) err::badFormat("field '" + f.name + "' has a negative size");
    f.precision = u8("field precision");
    f.numericScale = u8("field scale");
    f.attributes = fixed<std::int32_t>("field attributes");
    f.properties = properties(depth);
    return f;
}

// Whether a value read from the data is one the field can hold (values are saved converted).
bool fits(const FieldDef& f, const DataTypeInfo* info, const Variant& v)
{
    // A field whose type maps to VT_I4 takes an I4, Null or Empty value, but not an I2. A field
    // whose variant type is VT_EMPTY takes anything. Object fields take any object, and an
    // adChapter field takes only a nil object or a Recordset.
    if (v.type() == info->varType || v.type() == VT_NULL || v.type() == VT_EMPTY) return true;
    if (info->varType == VT_EMPTY) return true;
    if (info->varType == VT_DISPATCH || info->varType == VT_UNKNOWN) {
        if (!v.isObject()) return false;
        return f.type != adChapter || !v.toObject() || v.objectAs<Recordset>() != nullptr;
    }
    return v.type() == info->varType;
}

void BodyReader::rows(RecordsetStore& s, std::int32_t maxRows, bool& cut, int depth)
{
    const std::size_t n = s.fields.size();
    // Each row takes at least a header byte and one tag per field, so the row count is bounded by
    // left() / (1 + n).
    const std::size_t rowCount = count(1 + n, "row count");
    // A maxRows of 0 or less keeps every row. With 500 saved rows and a limit of 100, only 100 are
    // read and cut is set; the other rows stay unread in the input.
    const std::size_t keep = maxRows > 0 ? std::min<std::size_t>(rowCount, std::size_t(maxRows)) : rowCount;
    // The kept rows are charged up front, before any of them are read.
    budget_.charge(keep, sizeof(RowInfo) + kCursorBytesPerRow + n * sizeof(Variant));
    s.rows.reserve(keep);
    s.cells.reserve(keep, n);
    std::vector<Variant> originals;
    std::vector<const DataTypeInfo*> types;
    for (const FieldDef& f : s.fields) types.push_back(dataTypeInfo(f.type));
    for (std::size_t r = 0; r < keep; ++r) {
        const std::uint8_t header = u8("row header");
        if (header & ~kRowKnownBits) err::badFormat("a row header has unknown bits");
        RowInfo info;
        // The two low header bits index this table, matching the codes the writer uses.
        static constexpr RowState states[4] = {RowState::Unmodified, RowState::New, RowState::Modified, RowState::Deleted};
        info.state = states[header & kRowStateMask];
        if (header & kRowHasConflict) {
            const std::uint64_t bits = varuint("row conflict");
            // A conflict status must be nonzero and use only the bits in adRecConflictBits.
            if (bits == 0 || (bits & ~std::uint64_t(adRecConflictBits))) err::badFormat("a row's conflict status is invalid");
            info.conflict = static_cast<std::int32_t>(bits);
        }
        // If a value raises after this point, the half-built store goes with the exception and is
        // never installed.
        Variant* cells = s.cells.appendRow(n);
        for (std::size_t i = 0; i < n; ++i) {
            cells[i] = value(depth);
            if (!fits(s.fields[i], types[i], cells[i])) err::badFormat("a value does not fit field '" + s.fields[i].name + "'");
        }
        if (header & kRowHasOriginals) {
            // Only modified and deleted rows may carry originals; a deleted row may also have
            // none.
            if (info.state == RowState::Unmodified || info.state == RowState::New)
                err::badFormat("an unmodified or new row has original values");
            budget_.charge(sizeof(std::vector<Variant>) + kHeapBlockBytes + n * sizeof(Variant));
            originals.clear();
            for (std::size_t i = 0; i < n; ++i) {
                Variant v = value(depth);
                if (!fits(s.fields[i], types[i], v)) err::badFormat("a value does not fit field '" + s.fields[i].name + "'");
                originals.push_back(std::move(v));
            }
            // The row keeps the index of its originals in s.originals, which the writer tests
            // against kNoOriginal.
            info.original = static_cast<std::uint32_t>(s.originals.size());
            s.originals.push_back(std::move(originals));
            // The moved-from vector is reset so that it is empty before the next row reuses it.
            originals = {};
        } else if (info.state == RowState::Modified) {
            err::badFormat("a modified row has no original values");
        }
        s.rows.push_back(info);
    }
    cut = keep < rowCount;
}

std::shared_ptr<RecordsetStore> BodyReader::recordset(std::int32_t maxRows, bool& open, bool& cut, int depth)
{
    if (depth >= RecordsetFormat::kMaxDepth) err::badFormat("chapters nest too deep");
    // This is charged for every recordset read, top-level and nested.
    budget_.charge(kRecordsetObjectBytes);
    auto s = std::make_shared<RecordsetStore>();
    const std::uint8_t state = u8("recordset state");
    if (state > 1) err::badFormat("the recordset state is invalid");
    open = state == 1;
    // A field takes at least a name length, its type, size, precision, scale, attributes and an
    // empty property list: 14 bytes.
    const std::size_t fieldCount = count(14, "field count");
    budget_.charge(fieldCount, sizeof(FieldDef));
    std::vector<FieldDef>& defs = s->fields.edit();
    defs.reserve(fieldCount);
    for (std::size_t i = 0; i < fieldCount; ++i) defs.push_back(field(depth));
    s->properties = properties(depth);
    cut = false;
    // A closed recordset has no rows in the data, so nothing more is read for it.
    if (open) rows(*s, maxRows, cut, depth);
    s->open = open;
    return s;
}

} // namespace

// ---- RecordsetFormat ---------------------------------------------------------------------------

const RecordsetStore& RecordsetFormat::storeOf(const Recordset& rs) { return *rs.store_; }
const CursorView* RecordsetFormat::cursorOf(const Recordset& rs) { return rs.cursor_.get(); }
std::int32_t RecordsetFormat::maxRecordsOf(const Recordset& rs) { return rs.maxRecords_; }

void RecordsetFormat::install(Recordset& rs, std::shared_ptr<RecordsetStore> store, bool open)
{
    // The old cursor is dropped and the store replaced. A new cursor is built on the new store
    // only when it is open, so a closed store leaves the recordset with no cursor; the sort text
    // is cleared too.
    rs.cursor_.reset();
    rs.store_ = std::move(store);
    rs.sortText_.clear();
    if (open) rs.cursor_ = std::make_unique<CursorView>(rs.store_);
}

std::string RecordsetFormat::save(const Recordset& rs)
{
    BodyWriter w;
    // A close guess at the size (a tag and up to 9 bytes a value, plus text) avoids regrowth.
    const RecordsetStore& s = storeOf(rs);
    // For 1000 rows of 5 fields, the guess is kHeaderSize + 4096 + 50000 bytes, plus the length of
    // every text value.
    std::size_t guess = kHeaderSize + 4096 + std::size_t(s.cells.rowCount()) * s.fields.size() * 10;
    s.cells.forEachValue([&](const Variant& v) {
        if (v.type() == VT_BSTR) guess += textView(v).size();
    });
    w.reserve(guess);
    // This reserves the header gap with zeros; finish overwrites it.
    w.raw("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", kHeaderSize);
    w.recordset(rs, 0);
    return w.finish(kHeaderSize);
}

void RecordsetFormat::load(Recordset& rs, std::string_view bytes)
{
    // The magic, version and zero flags must all match before the size is read.
    if (bytes.size() < kHeaderSize) err::badFormat("the header is incomplete");
    const char* h = bytes.data();
    if (std::memcmp(h, kMagic, 4) != 0) err::badFormat("it is not recordset data");
    const auto version = get<std::uint16_t>(h + 4);
    if (version != kVersion) err::badFormat("version " + std::to_string(version) + " is not supported");
    if (get<std::uint16_t>(h + 6) != 0) err::badFormat("the header flags are unknown");
    const auto bodySize = get<std::uint64_t>(h + 8);
    const std::size_t available = bytes.size() - kHeaderSize;
    // The length in the header must equal the bytes after it exactly, neither fewer nor more.
    if (bodySize > available) err::badFormat("the data is truncated");
    if (bodySize < available) err::badFormat("there are bytes after the end of the data");
    // The checksum is verified over the whole body before any of it is parsed.
    if (get<std::uint32_t>(h + 16) != crcOf(h + kHeaderSize, available)) err::badFormat("the checksum does not match");

    // The budget is sized from the body's length, so the memory a load may build scales with the
    // data given.
    RecordsetLoadBudget budget(available);
    BodyReader reader(h + kHeaderSize, available, budget);
    bool open = false, cut = false;
    std::shared_ptr<RecordsetStore> store;
    // Variant errors raised while building values are reported again as format errors, while
    // ERecordsetFormatError passes through unchanged. A failed parse therefore surfaces only as
    // ERecordsetFormatError.
    try {
        store = reader.recordset(maxRecordsOf(rs), open, cut, 0);
    } catch (const ERecordsetFormatError&) {
        throw;
    } catch (const EVariantError& e) {
        err::badFormat(e.Message());
    }
    // A closed top-level recordset is refused, even though nested chapters may be closed.
    if (!open) err::badFormat("the saved recordset is not open");
    // When rows were cut, the rest of the body is left unread. Trailing bytes are an error only
    // when every row was read.
    if (!cut && reader.left() != 0) err::badFormat("there are bytes after the last row");
    // install runs only after the whole body has parsed, so a load that raises leaves rs as it
    // was.
    install(rs, std::move(store), true);
}

} // namespace kv::data_detail
