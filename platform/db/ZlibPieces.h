#pragma once
// zlib streams (RFC 1950: header and Adler-32 trailer) made and read in fixed pieces, so the buffers
// on both sides stay small. Private to platform/db.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::db_detail {

inline constexpr std::size_t kZlibPieceSize = 5120;

// Deflates at level 1 (fastest), feeding the input in pieces of kZlibPieceSize bytes.
// ECompressionError when zlib fails.
std::string deflatePieces(std::string_view plain);

// Inflates one whole zlib stream. EDecompressionError for a corrupt or truncated stream, for data
// after its end, and for output beyond `maxOutput` bytes (nothing is returned in those cases).
std::string inflatePieces(std::string_view compressed, std::size_t maxOutput);

} // namespace kv::db_detail
