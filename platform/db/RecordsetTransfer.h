#pragma once
// A whole recordset carried as a byte string where only a string can go. Two forms:
//  - plain: the recordset's persisted bytes as they are (the socket protocol's variant codec);
//  - compressed: "Without_Null_Talvo_String:" + the NUL-escaped form of
//    "Compressed_Talvo_Recordset:" + the persisted bytes deflated by zlib at level 1; it holds no
//    byte 0 (the dashboard's worker thread hands it to the viewer).
// "NIL_Talvo_Recordset:" stands for no recordset on the wire. Byte strings are carried unchanged,
// one character per byte. Reading makes a new recordset owned by the caller.

#include "runtime/data/Recordset.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::string_view kCompressedRecordsetPrefix = "Compressed_Talvo_Recordset:";
inline constexpr std::string_view kNulEscapedPrefix = "Without_Null_Talvo_String:";
inline constexpr std::string_view kNilRecordsetMarker = "NIL_Talvo_Recordset:";
// What stands for one byte 0 in the NUL-escaped form.
inline constexpr std::string_view kNulEscapeSequence{"\xC0\x81\x60\x80\xE0\x07\xF0\x70\x74\x40", 10};
// Compressed texts that inflate to more than this are refused as damaged or hostile.
inline constexpr std::size_t kMaxInflatedRecordsetBytes = std::size_t(256) << 20;

// Compressed or plain form; empty for no recordset.
std::string RecordsetToText(const RecordsetRef& rs, bool compressed);
// Read as CompressedTextToRecordset or PlainTextToRecordset.
RecordsetRef TextToRecordset(std::string_view text, bool compressed);

// The nil marker for no recordset, the plain form otherwise.
std::string RecordsetToWire(const RecordsetRef& rs);
// nullptr for the nil marker (and for an empty text), else the plain form read back.
RecordsetRef WireToRecordset(std::string_view text);

std::string RecordsetToCompressedText(const RecordsetRef& rs);
// nullptr when the text is only blanks and control characters. Each prefix is honoured only at the
// start of the text: the NUL escape is undone, then the body is inflated when it is compressed;
// otherwise the text is taken as the plain form. EDecompressionError for a corrupt, truncated or
// oversized compressed body; ERecordsetFormatError for bytes that are no whole persisted recordset.
RecordsetRef CompressedTextToRecordset(std::string_view text,
                                       std::size_t maxInflatedBytes = kMaxInflatedRecordsetBytes);

std::string RecordsetToPlainText(const RecordsetRef& rs);
// nullptr for an empty text; ERecordsetFormatError for bytes that are no whole persisted recordset.
RecordsetRef PlainTextToRecordset(std::string_view text);

// kNulEscapedPrefix + the text with every byte 0 replaced by kNulEscapeSequence.
std::string EscapeNulBytes(std::string_view text);
// When the text starts with kNulEscapedPrefix: the rest with every kNulEscapeSequence replaced by a
// byte 0 (the sequence itself is not escaped, so one that deflate happens to produce reads back as
// a byte 0). Any other text is returned unchanged.
std::string UnescapeNulBytes(std::string_view text);

// True when the text starts with the respective prefix.
bool IsCompressedText(std::string_view text);
bool IsNulEscapedText(std::string_view text);

} // namespace kv
