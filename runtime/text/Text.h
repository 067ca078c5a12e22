#pragma once
// Text at the edges of the process. Inside, 8-bit text is UTF-8; conversion happens only where a
// format names another encoding (UTF-16LE for OLE strings, ISO-8859-1 or Windows-1252 where a file
// header declares it). Case rules: the ASCII-only rule where a rule says "a to z", otherwise one
// Unicode simple case fold used everywhere (collations included).

#include <string>
#include <string_view>

namespace kv::text {

// UTF-8 <-> UTF-16 (host order in memory; LE on the wire through the *Le helpers).
// Invalid UTF-8 sequences become U+FFFD; unpaired surrogates become U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);
std::string utf8ToUtf16Le(std::string_view utf8);      // bytes, little-endian, no BOM
std::string utf16LeToUtf8(std::string_view bytes);     // an odd trailing byte is dropped

// ISO-8859-1: every byte is the code point of the same value. Characters outside Latin-1 become '?'.
std::string utf8ToLatin1(std::string_view utf8);
std::string latin1ToUtf8(std::string_view latin1);
// Windows-1252 (Latin-1 with the 0x80..0x9F printable block).
std::string utf8ToCp1252(std::string_view utf8);
std::string cp1252ToUtf8(std::string_view cp1252);
bool isValidUtf8(std::string_view s);

// ASCII-only case rule: only 'a'..'z' / 'A'..'Z' change.
std::string asciiUpper(std::string_view s);
std::string asciiLower(std::string_view s);
bool asciiEqualsIgnoreCase(std::string_view a, std::string_view b);

// Unicode simple case folding (CaseFolding.txt, status C and S) on UTF-8 text.
char32_t foldChar(char32_t c);
std::string fold(std::string_view utf8);
bool equalsIgnoreCase(std::string_view a, std::string_view b);     // fold(a) == fold(b)
int compareIgnoreCase(std::string_view a, std::string_view b);     // <0, 0, >0 by folded code points
// Upper and lower case of UTF-8 text with the simple (one to one) Unicode mappings, as the
// operating system's upper-casing of names does ("José" -> "JOSÉ").
std::string upper(std::string_view utf8);
std::string lower(std::string_view utf8);

// Blanks are the characters up to and including ' ' (control characters too), as Delphi's Trim.
std::string trim(std::string_view s);
std::string trimLeft(std::string_view s);
std::string trimRight(std::string_view s);

// CR, LF and NUL replaced by blanks, so a value written into a line-based format can never add a line.
std::string singleLine(std::string_view s);

} // namespace kv::text
