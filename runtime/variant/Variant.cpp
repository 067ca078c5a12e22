/*
 * Builds each kind of Variant, copies, moves and releases what the owning kinds hold, follows
 * by-ref chains, and manages the shared text blocks. newText creates a text block and releaseText
 * drops one; copies share a block and raise its count. Arrays are heap SafeArrays deep-copied for
 * each variant, objects are shared_ptrs placed in the union, and every other kind is copied as its
 * eight-byte payload. Copy and move assignment build the new value before clearing the old one.
 */
#include "runtime/variant/Variant.h"

#include "runtime/text/Text.h"
#include "runtime/variant/VariantAccess.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace kv {

// A union member larger than the current ones fails this check at compile time instead of silently
// growing every variant.
static_assert(sizeof(Variant) <= 24, "a variant stays small: type word plus 16 bytes");

namespace {

bool holdsText(VarTypeCode vt) noexcept { return vt == VT_BSTR; }
bool holdsObject(VarTypeCode vt) noexcept { return vt == VT_DISPATCH || vt == VT_UNKNOWN; }
// A by-ref variant whose target is an array carries VT_ARRAY as well, but it holds a Variant
// pointer, not a SafeArray, so it must not count as holding an array.
bool holdsArray(VarTypeCode vt) noexcept { return (vt & VT_ARRAY) != 0 && (vt & VT_BYREF) == 0; }

const std::string& emptyString()
{
    // Lets textValue return a reference for the empty text, whose block pointer is null.
    static const std::string empty;
    return empty;
}

} // namespace

Variant::TextBlock* VariantAccess::newText(std::string_view utf8)
{
    if (utf8.empty()) return nullptr;
    // One raw allocation holds the block header, then the characters and a terminating zero. The
    // header is placement-constructed, so releaseText destroys it explicitly and frees it with
    // operator delete.
    void* raw = ::operator new(sizeof(Variant::TextBlock) + utf8.size() + 1);
    auto* block = new (raw) Variant::TextBlock;
    block->size = utf8.size();
    std::memcpy(block->chars(), utf8.data(), utf8.size());
    block->chars()[utf8.size()] = '\0';
    return block;
}

void VariantAccess::releaseText(Variant::TextBlock* block) noexcept
{
    // fetch_sub returns the count from before the decrement, so only the holder that takes it from
    // 1 to 0 frees the block. acq_rel orders the other holders' uses before the free.
    if (!block || block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // The string that textValue may have cached is owned by the block and is deleted with it.
    delete block->asString.load(std::memory_order_acquire);
    block->~TextBlock();
    ::operator delete(block);
}

Variant::Variant(bool value) noexcept : vt_(VT_BOOL)
{
    d_.boolean = value ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(float value) noexcept : vt_(VT_R4)
{
    d_.r4 = value;
}

Variant::Variant(double value) noexcept : vt_(VT_R8)
{
    d_.r8 = value;
}

Variant::Variant(Currency value) noexcept : vt_(VT_CY)
{
    d_.cy = value.raw();
}

Variant::Variant(const Decimal& value) noexcept : vt_(VT_DECIMAL)
{
    new (&d_.dec) Decimal(value);
}

Variant::Variant(const char* utf8) : vt_(VT_EMPTY)
{
    setText(utf8 ? std::string_view(utf8) : std::string_view());
}

Variant::Variant(std::string_view utf8) : vt_(VT_EMPTY)
{
    setText(utf8);
}

Variant::Variant(const std::string& utf8) : vt_(VT_EMPTY)
{
    setText(utf8);
}

Variant::Variant(std::string&& utf8) : vt_(VT_EMPTY)
{
    setText(utf8);
}

Variant::Variant(std::u16string_view utf16) : vt_(VT_EMPTY)
{
    setText(text::utf16ToUtf8(utf16));
}

Variant::Variant(const char16_t* utf16) : vt_(VT_EMPTY)
{
    setText(utf16 ? text::utf16ToUtf8(utf16) : std::string());
}

Variant::Variant(ObjectRef object) noexcept : vt_(VT_DISPATCH)
{
    new (&d_.object) ObjectRef(std::move(object));
}

Variant::Variant(SafeArray array) : vt_(VT_EMPTY)
{
    // The array reaches the heap before vt_ changes, so if the allocation throws the variant is
    // still Empty and holds nothing to release.
    auto* held = new SafeArray(std::move(array));
    d_.array = held;
    vt_ = VT_ARRAY | held->elementType();
}

void Variant::setText(std::string_view utf8)
{
    d_.text = VariantAccess::newText(utf8);
    vt_ = VT_BSTR;
}

Variant Variant::null() noexcept
{
    return VariantAccess::scalar(VT_NULL);
}

Variant Variant::fromDate(TDateTime value) noexcept
{
    Variant v = VariantAccess::scalar(VT_DATE);
    v.d_.date = value;
    return v;
}

Variant Variant::error(HResult scode) noexcept
{
    Variant v = VariantAccess::scalar(VT_ERROR);
    v.d_.scode = scode;
    return v;
}

Variant Variant::missing() noexcept
{
    return error(DISP_E_PARAMNOTFOUND);
}

Variant Variant::dispatch(ObjectRef object) noexcept
{
    return Variant(std::move(object));
}

Variant Variant::unknown(ObjectRef object) noexcept
{
    Variant v(std::move(object));
    // VT_DISPATCH and VT_UNKNOWN share the same object storage, so only the type word changes.
    v.vt_ = VT_UNKNOWN;
    return v;
}

Variant Variant::bytes(std::string_view raw)
{
    // An empty view gives bounds 0..-1, an empty dimension with a zero-length buffer.
    SafeArray array(VT_UI1, {ArrayBound{0, static_cast<std::int32_t>(raw.size()) - 1}});
    std::copy(raw.begin(), raw.end(), array.bytes().begin());
    return Variant(std::move(array));
}

Variant Variant::reference(Variant& target) noexcept
{
    Variant v;
    v.vt_ = VT_VARIANT | VT_BYREF;
    // Storing the final target means a reference to a reference does not add a link.
    v.d_.ref = &target.deref();
    return v;
}

Variant Variant::typedReference(Variant& target) noexcept
{
    Variant& final = target.deref();
    Variant v;
    // The type is fixed when the reference is made: if the target later holds another type,
    // writeThrough still converts to this one.
    v.vt_ = static_cast<VarTypeCode>(final.vt_ | VT_BYREF);
    v.d_.ref = &final;
    return v;
}

Variant::Variant(const Variant& other) : vt_(VT_EMPTY)
{
    copyFrom(other);
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        Variant copy(other);   // copy first: `other` may live inside this variant's array
        // Clearing only after the copy has succeeded means a throwing array copy leaves this
        // variant as it was.
        clear();
        moveFrom(copy);
    }
    return *this;
}


void Variant::copyFrom(const Variant& other)
{
    // Precondition: this variant is Empty.
    if (holdsText(other.vt_)) {
        d_.text = other.d_.text;
        // A null block (the empty text) has no count to raise. Relaxed order is enough here,
        // because the source already holds a reference that keeps the block alive.
        if (d_.text) d_.text->refs.fetch_add(1, std::memory_order_relaxed);
    } else if (holdsObject(other.vt_)) {
        new (&d_.object) ObjectRef(other.d_.object);
    } else if (holdsArray(other.vt_)) {
        // Each variant gets its own array, so changing one copy's elements never shows through
        // another.
        d_.array = new SafeArray(*other.d_.array);
    } else if (other.vt_ == VT_DECIMAL) {
        new (&d_.dec) Decimal(other.d_.dec);
    } else {
        d_.ui8 = other.d_.ui8;   // every other kind fits in eight bytes (a by-ref is a pointer)
    }
    vt_ = other.vt_;
}

void Variant::moveObjectFrom(Variant& other) noexcept
{
    new (&d_.object) ObjectRef(std::move(other.d_.object));
    vt_ = other.vt_;
    // clear() destroys the now-null shared_ptr left in `other` and marks it Empty, which moveFrom
    // relies on.
    other.clear();
}

void Variant::release() noexcept
{
    // Decimal and by-ref kinds own nothing and fall through; a by-ref never frees its target.
    if (holdsText(vt_)) {
        VariantAccess::releaseText(d_.text);
    } else if (holdsObject(vt_)) {
        d_.object.~shared_ptr();
    } else if (holdsArray(vt_)) {
        delete d_.array;
    }
}

void Variant::swap(Variant& other) noexcept
{
    // Only the move operations are used, and they move pointers and payload words, so the swap
    // cannot throw.
    Variant tmp(std::move(other));
    other = std::move(*this);
    *this = std::move(tmp);
}

bool Variant::isEmpty() const noexcept
{
    return deref().vt_ == VT_EMPTY;
}

bool Variant::isNull() const noexcept
{
    return deref().vt_ == VT_NULL;
}

bool Variant::isArray() const noexcept
{
    return holdsArray(deref().vt_);
}

bool Variant::isObject() const noexcept
{
    return holdsObject(deref().vt_);
}

const Variant& Variant::deref() const noexcept
{
    const Variant* v = this;
    while (v->vt_ & VT_BYREF) v = v->d_.ref;
    return *v;
}

Variant& Variant::deref() noexcept
{
    Variant* v = this;
    while (v->vt_ & VT_BYREF) v = v->d_.ref;
    return *v;
}

void Variant::writeThrough(const Variant& value)
{
    if (!isByRef()) detail::throwInvalidOp();
    Variant& target = deref();
    // Example: storing the Double 2.5 through VT_I4 | VT_BYREF stores its changeType(VT_I4), which
    // the half-to-even rule makes 2. Through VT_VARIANT | VT_BYREF, the target becomes the Double
    // itself.
    if (vt_ == (VT_VARIANT | VT_BYREF))
        target = value.deref();
    else
        target = value.changeType(static_cast<VarTypeCode>(vt_ & ~VT_BYREF));
}

const std::string& Variant::textValue() const
{
    const Variant& v = deref();
    if (v.vt_ != VT_BSTR) detail::throwTypeCast(v.vt_, VT_BSTR);
    TextBlock* block = v.d_.text;
    if (!block) return emptyString();
    // The std::string is built at most once per block and cached in it, so every copy sharing the
    // block returns the same string.
    const std::string* made = block->asString.load(std::memory_order_acquire);
    if (made) return *made;
    auto fresh = std::make_unique<const std::string>(block->view());
    // Two threads may read copies of one text at once: the first string stored is the one kept.
    if (block->asString.compare_exchange_strong(made, fresh.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *fresh.release();
    // After a lost race, compare_exchange has loaded the winner's string into `made`, and `fresh`
    // deletes the duplicate when it leaves scope.
    return *made;
}

// Reads the characters without building the cached std::string; the view stays valid while any
// variant still holds the block.
std::string_view textView(const Variant& value)
{
    const Variant& v = value.deref();
    if (v.type() != VT_BSTR) detail::throwTypeCast(v.type(), VT_BSTR);
    return VariantAccess::text(v);
}

const SafeArray& Variant::array() const
{
    const Variant& v = deref();
    if (!holdsArray(v.vt_)) detail::throwNotAnArray();
    return *v.d_.array;
}

SafeArray& Variant::array()
{
    // Through a by-ref, this hands out the target's array, so changes land in the variant the
    // reference points at.
    Variant& v = deref();
    if (!holdsArray(v.vt_)) detail::throwNotAnArray();
    return *v.d_.array;
}

void Variant::wrongType(VarTypeCode wanted) const
{
    // Reports the type found after deref, so a by-ref to Null reports Null rather than the
    // reference's type word.
    detail::throwTypeCast(deref().vt_, wanted);
}

} // namespace kv
