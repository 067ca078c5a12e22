#pragma once
// The character rules of the country wording, on UTF-8 text. They are deliberately narrow and never
// follow a locale: a letter is A to Z or a to z only (accented vowels and "ñ" are not letters), the
// plain upper-casing changes a to z only, and the accented forms know exactly the five vowels
// á é í ó ú and their capitals. Every other byte, malformed UTF-8 included, is copied unchanged.

#include <string>
#include <string_view>

namespace kv::uikit::wording {

bool IsLetter(char c) noexcept;
bool IsLowerLetter(char c) noexcept;
bool IsUpperLetter(char c) noexcept;

// a to z become A to Z; nothing else changes.
std::string PlainUpperCase(std::string_view text);
// A to Z become a to z and Á É Í Ó Ú become á é í ó ú; nothing else changes.
std::string LowerCaseWithAccents(std::string_view text);
// a to z become A to Z and á é í ó ú become Á É Í Ó Ú; nothing else changes.
std::string UpperCaseWithAccents(std::string_view text);
// The first character (one UTF-8 sequence) upper-cased, plainly or with accents; the rest unchanged.
std::string UpperCaseFirstPlain(std::string_view text);
std::string UpperCaseFirstWithAccents(std::string_view text);

} // namespace kv::uikit::wording
