#pragma once
// The codec's walk over one value, shared by its scalar and array halves. Not for use outside
// this folder.

#include "platform/socket/VariantCodec.h"

#include <cstddef>

namespace kv::codec {

// Element types whose arrays travel as raw data, and their sizes; 0 for the others.
std::size_t rawElementSize(VarTypeCode elementType) noexcept;

// Nesting counts arrays inside variant arrays and variants by reference; the top value is 0.
// Too deep is a damaged block (the writer refuses it too, so no peer is sent one).
void checkDepth(int depth);

struct Encoder {
    IBlockData& block;
    IObjectTransfer* objects;

    void variant(const Variant& value, int depth);
    // The value after the type word, for the types that are no array.
    void scalar(const Variant& value);
    // Writes its own type word (with the by-reference flag when `value` is a reference).
    void array(const Variant& value, int depth);
};

struct Decoder {
    IBlockData& block;
    IObjectTransfer* objects;

    Variant variant(VariantFlags* flags, int depth);
    // The type word has been read.
    Variant array(std::uint32_t typeWord, int depth);
    // The value after the type word, for the types that are no array.
    Variant scalar(VarTypeCode type);
};

} // namespace kv::codec
