/*
 * Encodes variants into a data block and decodes them again. Each value starts with a 32-bit type
 * word, a base type plus the array and by-reference flags, followed by its payload: raw scalar
 * bytes, text as a UTF-16 unit count and units, or an object. Encoder::variant and
 * Decoder::variant choose the form, pass arrays to the array codec, and carry a nesting depth that
 * checkDepth bounds at each level. Objects go either as a recordset serialized to a
 * length-prefixed string or, through IObjectTransfer, as a four-byte index the peer turns into a
 * proxy.
 */
#include "platform/socket/VariantCodec.h"

#include "platform/db/RecordsetTransfer.h"
#include "platform/socket/BlockIo.h"
#include "platform/socket/SocketErrors.h"
#include "platform/socket/VariantCodecDetail.h"
#include "runtime/data/Recordset.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

#include <string>

namespace kv {

using blockio::get;
using blockio::put;

void throwUnsupportedType(std::uint32_t typeWord)
{
    // The word prints as at least four zero-padded hex digits: 0x2003 gives "Unsupported variant
    // type: 2003", 0x12 gives "0012".
    throw EInterpreterError(Format("Unsupported variant type: %s", {Format("%.4x", {static_cast<std::int64_t>(typeWord)})}));
}

namespace codec {

namespace {

// Types that may come by reference with their own type word.
bool isByRefScalar(VarTypeCode type) noexcept
{
    // The ranges depend on the numeric order of the standard VT codes: VT_I2 to VT_BSTR spans I2,
    // I4, R4, R8, CY, DATE and BSTR, and VT_I1 to VT_UI4 spans I1, UI1, UI2 and UI4.
    return (type >= VT_I2 && type <= VT_BSTR) || type == VT_ERROR || type == VT_BOOL || (type >= VT_I1 && type <= VT_UI4);
}


void writeText(IBlockData& block, std::string_view utf8)
{
    const std::u16string units = text::utf8ToUtf16(utf8);
    // The count is in UTF-16 units, not bytes: "é", two bytes in UTF-8, is written as count 1
    // followed by one unit.
    put<std::int32_t>(block, static_cast<std::int32_t>(units.size()));
    for (char16_t unit : units) put<std::uint16_t>(block, static_cast<std::uint16_t>(unit));
}

std::string readText(IBlockData& block)
{
    const std::size_t count = blockio::getCount(block, 2);
    std::u16string units(count, u'\0');
    for (char16_t& unit : units) unit = static_cast<char16_t>(get<std::uint16_t>(block));
    return text::utf16ToUtf8(units);
}

void writeObject(IBlockData& block, const Variant& value, IObjectTransfer* objects)
{
    const ObjectRef object = value.toObject();
    const auto recordset = std::dynamic_pointer_cast<Recordset>(object);
    // A null object also takes the recordset form, with a null recordset; only other objects need
    // the transfer.
    if (!object || recordset) {
        const std::string wire = RecordsetToWire(recordset);
        put<std::int32_t>(block, static_cast<std::int32_t>(wire.size()));
        block.Write(wire.data(), wire.size());
        return;
    }
    if (!objects) throwUnsupportedType(VT_DISPATCH);
    const std::int32_t index = objects->KeepObject(value);
    // The length 4 marks the index form; the reader treats any length up to 4 that way, so the
    // recordset form is recognised only when its length is greater than 4.
    put<std::int32_t>(block, 4);
    put<std::int32_t>(block, index);
}

Variant readObject(IBlockData& block, IObjectTransfer* objects)
{
    const auto length = get<std::int32_t>(block);
    if (length < 0) throwInvalidDataPacket();
    if (length <= 4) {
        const auto index = get<std::int32_t>(block);
        if (!objects) throwUnsupportedType(VT_DISPATCH);
        return objects->ProxyFor(index);
    }
    // The claimed length is checked against what the block still holds before the string is
    // allocated.
    if (static_cast<std::size_t>(length) > block.Remaining()) throwInvalidDataPacket();
    std::string wire(static_cast<std::size_t>(length), '\0');
    block.Read(wire.data(), wire.size());
    RecordsetRef recordset;
    try {
        recordset = WireToRecordset(wire);
    } catch (const Exception&) {
        throwInvalidDataPacket();   // the recordset's own complaint means the block is damaged
    }
    return Variant::dispatch(recordset);
}

} // namespace

void Encoder::variant(const Variant& value, int depth)
{
    checkDepth(depth);
    const VarTypeCode type = value.type();
    // A reference to a variant is written as a bare VT_BYREF word followed by its target one level
    // deeper, which the reader's bare-VT_BYREF case reads back.
    if (type == (VT_VARIANT | VT_BYREF)) {
        put<std::int32_t>(block, VT_BYREF);
        variant(value.deref(), depth + 1);
        return;
    }
    if (value.isArray()) {
        array(value, depth + 1);
        return;
    }
    if (!value.isByRef()) {
        put<std::int32_t>(block, type);
        scalar(value);
        return;
    }
    // A typed reference says what its target held when it was made; the target says what it
    // holds now, and that is what travels.
    const Variant& target = value.deref();
    const VarTypeCode base = target.type();
    if (base == VT_EMPTY || base == VT_NULL) {
        // No by-reference type word of their own: they go as a referenced variant, which is
        // what the reader gives back.
        put<std::int32_t>(block, VT_BYREF);
        variant(target, depth + 1);
        return;
    }
    // Only the types isByRefScalar accepts have a by-reference type word; any other target type is
    // refused.
    if (!isByRefScalar(base)) throwUnsupportedType(base | VT_BYREF);
    put<std::int32_t>(block, base | VT_BYREF);
    scalar(target);
}

void Encoder::scalar(const Variant& value)
{
    switch (value.type()) {
    case VT_EMPTY:
    case VT_NULL: return;
    case VT_I2: put<std::int16_t>(block, value.toInt16()); return;
    // Booleans travel as 16-bit VARIANT_TRUE or VARIANT_FALSE; the reader takes any nonzero value
    // as true.
    case VT_BOOL: put<std::int16_t>(block, value.toBool() ? VARIANT_TRUE : VARIANT_FALSE); return;
    case VT_UI2: put<std::uint16_t>(block, static_cast<std::uint16_t>(value.toUInt32())); return;
    case VT_I4: put<std::int32_t>(block, value.toInt32()); return;
    case VT_R4: put<float>(block, value.toSingle()); return;
    case VT_ERROR: put<std::int32_t>(block, value.toError()); return;
    case VT_UI4: put<std::uint32_t>(block, value.toUInt32()); return;
    case VT_R8: put<double>(block, value.toDouble()); return;
    case VT_CY: put<std::int64_t>(block, value.toCurrency().raw()); return;
    case VT_DATE: put<double>(block, value.toDate()); return;
    case VT_I1: put<std::int8_t>(block, static_cast<std::int8_t>(value.toInt16())); return;
    case VT_UI1: put<std::uint8_t>(block, value.toUInt8()); return;
    case VT_BSTR: writeText(block, value.textValue()); return;
    case VT_DISPATCH: writeObject(block, value, objects); return;
    default: throwUnsupportedType(value.type());
    }
}

Variant Decoder::variant(VariantFlags* flags, int depth)
{
    checkDepth(depth);
    const auto word = get<std::uint32_t>(block);
    // A word with any bit outside the array flag, the reference flag and the type mask is refused
    // before anything else is read.
    if (word & ~std::uint32_t(VT_ARRAY | VT_BYREF | VT_TYPEMASK)) throwUnsupportedType(word);
    const bool byRef = (word & VT_BYREF) != 0;
    // The flags tell the caller whether the value came by reference and whether it came as a bare
    // reference word; the nested read below gets no flags, so these stay as set.
    if (flags) *flags = VariantFlags{byRef, word == VT_BYREF};
    // The array flag is checked first, so a word with both flags set goes to the array decoder.
    if (word & VT_ARRAY) return array(word, depth + 1);
    const auto type = static_cast<VarTypeCode>(word & VT_TYPEMASK);
    if (word == VT_BYREF) return variant(nullptr, depth + 1);
    if (byRef && !isByRefScalar(type)) throwUnsupportedType(word);
    return scalar(type);
}

Variant Decoder::scalar(VarTypeCode type)
{
    switch (type) {
    case VT_EMPTY: return Variant();
    case VT_NULL: return Variant::null();
    case VT_I2: return Variant(get<std::int16_t>(block));
    case VT_BOOL: return Variant(get<std::int16_t>(block) != 0);
    case VT_UI2: return Variant(get<std::uint16_t>(block));
    case VT_I4: return Variant(get<std::int32_t>(block));
    case VT_R4: return Variant(get<float>(block));
    case VT_ERROR: return Variant::error(get<std::int32_t>(block));
    case VT_UI4: return Variant(get<std::uint32_t>(block));
    case VT_R8: return Variant(get<double>(block));
    case VT_CY: return Variant(Currency::fromRaw(get<std::int64_t>(block)));
    case VT_DATE: return Variant::fromDate(get<double>(block));
    case VT_I1: return Variant(get<std::int8_t>(block));
    case VT_UI1: return Variant(get<std::uint8_t>(block));
    case VT_BSTR: return Variant(readText(block));
    case VT_DISPATCH: return readObject(block, objects);
    default: throwUnsupportedType(type);
    }
}

} // namespace codec

void WriteVariant(IBlockData& block, const Variant& value, IObjectTransfer* objects)
{
    codec::Encoder{block, objects}.variant(value, 0);
}

Variant ReadVariant(IBlockData& block, IObjectTransfer* objects, VariantFlags* flags)
{
    return codec::Decoder{block, objects}.variant(flags, 0);
}

void StoreIntoReference(const Variant& value, Variant& target)
{
    // When the target is a reference, the value is written through it; a reference value stores
    // its target's content, not the reference.
    Variant& storage = target.isByRef() ? target.deref() : target;
    storage = value.deref();
}

} // namespace kv
