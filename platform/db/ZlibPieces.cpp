/*
 * Compresses and decompresses whole zlib streams through fixed-size buffers. deflatePieces feeds
 * the input in kZlibPieceSize chunks, drains the output into a 16 KiB buffer, then finishes the
 * stream. inflatePieces hands over new input only when zlib has used up the last piece, and checks
 * each output piece against the size cap before keeping it. A small guard object ends each stream,
 * so zlib's state is freed on return and on a throw.
 */
#include "platform/db/ZlibPieces.h"

#include "platform/db/DbErrors.h"

#include <zlib.h>

#include <algorithm>

namespace kv::db_detail {

namespace {

std::string zlibMessage(const z_stream& z, int code)
{
    // zlib's own message, when it set one, is more precise than the generic text chosen by code.
    if (z.msg) return z.msg;
    switch (code) {
    case Z_MEM_ERROR: return "out of memory";
    case Z_BUF_ERROR: return "the stream ends too early";
    case Z_DATA_ERROR: return "invalid data";
    case Z_STREAM_ERROR: return "inconsistent stream state";
    default: return "error " + std::to_string(code);
    }
}

// Ends the stream however the function leaves.
struct DeflateEnd {
    z_stream* z;
    ~DeflateEnd() { deflateEnd(z); }
};
struct InflateEnd {
    z_stream* z;
    ~InflateEnd() { inflateEnd(z); }
};

} // namespace

std::string deflatePieces(std::string_view plain)
{
    z_stream z{};
    int rc = deflateInit(&z, 1);
    if (rc != Z_OK) throw ECompressionError("Cannot compress the recordset: " + zlibMessage(z, rc));
    // The guard is made only after init succeeded; when init fails there is no state to end.
    DeflateEnd end{&z};

    std::string out;
    out.reserve(plain.size() / 2 + 64);
    char buffer[16384];
    auto drain = [&](int flush) {
        // A full output buffer means deflate may still hold output, so the loop repeats until a
        // call leaves room; a Z_BUF_ERROR (no progress) is not treated as a failure here.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) throw ECompressionError("Cannot compress the recordset: " + zlibMessage(z, rc));
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    };
    for (std::size_t pos = 0; pos < plain.size(); pos += kZlibPieceSize) {
        const std::size_t n = std::min(kZlibPieceSize, plain.size() - pos);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data() + pos));
        z.avail_in = static_cast<uInt>(n);
        drain(Z_NO_FLUSH);
    }
    z.next_in = nullptr;
    z.avail_in = 0;
    drain(Z_FINISH);
    // rc comes from the last deflate call of the drain, which must report Z_STREAM_END for a
    // complete stream.
    if (rc != Z_STREAM_END) throw ECompressionError("Cannot compress the recordset: " + zlibMessage(z, rc));
    return out;
}

std::string inflatePieces(std::string_view compressed, std::size_t maxOutput)
{
    z_stream z{};
    int rc = inflateInit(&z);
    if (rc != Z_OK) throw EDecompressionError("Cannot read the compressed recordset: " + zlibMessage(z, rc));
    InflateEnd end{&z};

    std::string out;
    char piece[kZlibPieceSize];
    std::size_t pos = 0;
    for (;;) {
        if (z.avail_in == 0 && pos < compressed.size()) {
            const std::size_t n = std::min(kZlibPieceSize, compressed.size() - pos);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data() + pos));
            z.avail_in = static_cast<uInt>(n);
            pos += n;
        }
        z.next_out = reinterpret_cast<Bytef*>(piece);
        z.avail_out = sizeof piece;
        rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = sizeof piece - z.avail_out;
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
            throw EDecompressionError("The compressed recordset text is corrupt: " + zlibMessage(z, rc));
        // Written as a subtraction from maxOutput so that it cannot overflow; out.size() never
        // passes maxOutput, because bytes are appended only after this check.
        if (produced > maxOutput - out.size())
            throw EDecompressionError("The compressed recordset text inflates to more than " +
                                      std::to_string(maxOutput) + " bytes");
        out.append(piece, produced);
        if (rc == Z_STREAM_END) break;
        // No progress with all input given: the stream stops before its end.
        if (rc == Z_BUF_ERROR || (produced == 0 && z.avail_in == 0 && pos == compressed.size()))
            throw EDecompressionError("The compressed recordset text is truncated");
    }
    // Unread input after Z_STREAM_END means bytes follow the end of the stream.
    if (z.avail_in != 0 || pos != compressed.size())
        throw EDecompressionError("The compressed recordset text has data after its end");
    return out;
}

} // namespace kv::db_detail
