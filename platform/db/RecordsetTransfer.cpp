/*
 * Turns recordsets into byte strings and back in the plain, compressed and wire forms. The
 * compressed writer deflates the persisted bytes behind its prefix and NUL-escapes the whole as
 * the outer layer; the reader undoes these steps in reverse order. appendReplacing does the
 * escaping and unescaping in one pass each.
 */
#include "platform/db/RecordsetTransfer.h"

#include "platform/db/ZlibPieces.h"
#include "runtime/text/Text.h"

namespace kv {

namespace {

// Appends `text` with every occurrence of `from` replaced by `to`, in one pass from the left (the
// same result as replacing the first occurrence over and over).
void appendReplacing(std::string& out, std::string_view text, std::string_view from, std::string_view to)
{
    std::size_t start = 0;
    // The search resumes after the replaced occurrence, so overlaps count once: "aaa" with "aa"
    // replaced by "b" gives "ba".
    for (std::size_t hit; (hit = text.find(from, start)) != std::string_view::npos; start = hit + from.size()) {
        out.append(text, start, hit - start);
        out.append(to);
    }
    out.append(text, start);
}

} // namespace

std::string RecordsetToText(const RecordsetRef& rs, bool compressed)
{
    return compressed ? RecordsetToCompressedText(rs) : RecordsetToPlainText(rs);
}

RecordsetRef TextToRecordset(std::string_view text, bool compressed)
{
    return compressed ? CompressedTextToRecordset(text) : PlainTextToRecordset(text);
}

std::string RecordsetToWire(const RecordsetRef& rs)
{
    // A null recordset gives the nil marker, so it differs on the wire from a recordset whose
    // plain form is read back.
    return rs ? RecordsetToPlainText(rs) : std::string(kNilRecordsetMarker);
}

RecordsetRef WireToRecordset(std::string_view text)
{
    // Only the exact marker means no recordset; a longer text that merely starts with it is read
    // as plain bytes.
    if (text == kNilRecordsetMarker) return nullptr;
    return PlainTextToRecordset(text);
}

std::string RecordsetToCompressedText(const RecordsetRef& rs)
{
    // No recordset gives an empty text, which the reader turns back into nullptr.
    if (!rs) return {};
    const std::string deflated = db_detail::deflatePieces(rs->SaveToBytes());
    std::string body;
    body.reserve(kCompressedRecordsetPrefix.size() + deflated.size());
    body.append(kCompressedRecordsetPrefix).append(deflated);
    return EscapeNulBytes(body);
}

RecordsetRef CompressedTextToRecordset(std::string_view text, std::size_t maxInflatedBytes)
{
    if (text::trim(text).empty()) return nullptr;
    std::string body = UnescapeNulBytes(text);
    // The prefix is checked only after unescaping, since escaping wraps the prefixed body; a body
    // without it is read as plain persisted bytes.
    if (IsCompressedText(body))
        body = db_detail::inflatePieces(std::string_view(body).substr(kCompressedRecordsetPrefix.size()),
                                        maxInflatedBytes);
    return Recordset::FromBytes(body);
}

std::string RecordsetToPlainText(const RecordsetRef& rs)
{
    return rs ? rs->SaveToBytes() : std::string();
}

RecordsetRef PlainTextToRecordset(std::string_view text)
{
    if (text.empty()) return nullptr;
    return Recordset::FromBytes(text);
}

std::string EscapeNulBytes(std::string_view text)
{
    std::string out;
    // A guess of one extra byte per 64 for escapes; append grows the string when more NUL bytes
    // appear.
    out.reserve(kNulEscapedPrefix.size() + text.size() + text.size() / 64);
    out.append(kNulEscapedPrefix);
    appendReplacing(out, text, std::string_view("\0", 1), kNulEscapeSequence);
    return out;
}

std::string UnescapeNulBytes(std::string_view text)
{
    // Text without the escape prefix is passed through untouched, so plain forms read back as they
    // are.
    if (!IsNulEscapedText(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    appendReplacing(out, text.substr(kNulEscapedPrefix.size()), kNulEscapeSequence, std::string_view("\0", 1));
    return out;
}

bool IsCompressedText(std::string_view text)
{
    return text.starts_with(kCompressedRecordsetPrefix);
}

bool IsNulEscapedText(std::string_view text)
{
    return text.starts_with(kNulEscapedPrefix);
}

} // namespace kv
