/*
 * Replaces SQLite's upper(), lower(), LIKE and NOCASE with Unicode case rules built on the runtime
 * text functions. The case functions and the collation hand UTF-8 text straight to those
 * functions. LIKE folds both pattern and subject, splits them into code points, and matches with a
 * single backtrack point. NULL arguments yield NULL.
 */
#include "runtime/data/connection/SqliteCaseRules.h"

#include "runtime/text/Text.h"

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace kv::connection_detail {

namespace {

// Code points of UTF-8 text; a malformed byte stands for itself, so it still matches only itself.
std::u32string codePoints(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: below 0x80 is one byte, 110xxxxx two, 1110xxxx three and
        // 11110xxx four. Any other byte, such as a stray continuation byte, gives 0 and is
        // invalid.
        const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= s.size();
        // Keeps the payload bits of the lead byte. For "é" (C3 A9), this gives 0x03, shifted by 6
        // and joined with A9's 0x29 to give 0xE9.
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; valid && k < length; ++k) {
            const auto cont = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            valid = (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3F);
        }
        if (!valid) {
            out.push_back(0xDC00 + b);   // a lone byte, kept apart from every real character
            // Only one byte is consumed, so the bytes after it are examined afresh.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string_view argText(sqlite3_value* v)
{
    // sqlite3_value_bytes is read after sqlite3_value_text so the length is that of the UTF-8 text
    // just produced.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void caseFunction(sqlite3_context* ctx, sqlite3_value** argv, std::string (*convert)(std::string_view))
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string result = convert(argText(argv[0]));
    // SQLITE_TRANSIENT makes SQLite copy the text before `result` goes away.
    sqlite3_result_text(ctx, result.data(), static_cast<int>(result.size()), SQLITE_TRANSIENT);
}

void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { caseFunction(ctx, argv, &text::upper); }
void lowerFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { caseFunction(ctx, argv, &text::lower); }

// like(pattern, text [, escape]) implements "text LIKE pattern [ESCAPE escape]".
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    // SQLite calls like(pattern, subject[, escape]), so argv[0] is the pattern. The escape must be
    // exactly one code point.
    char32_t escape = 0;
    if (argc == 3) {
        const std::u32string e = codePoints(argText(argv[2]));
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    sqlite3_result_int(ctx, likeIgnoringCase(argText(argv[0]), argText(argv[1]), escape) ? 1 : 0);
}

int nocaseCollation(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    return text::compareIgnoreCase(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
                                   std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

} // namespace

bool likeIgnoringCase(std::string_view patternText, std::string_view subjectText, char32_t escape)
{
    const std::u32string p = codePoints(text::fold(patternText));
    const std::u32string s = codePoints(text::fold(subjectText));
    // The escape is folded like the pattern, so it still matches the pattern's folded text.
    if (escape != 0)
        escape = text::foldChar(escape);
    // Greedy matching with one backtrack point: the last "%" seen.
    std::size_t pi = 0, si = 0, starP = std::u32string::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == U'%') {
            starP = ++pi;
            starS = si;
            continue;
        }
        if (pi < p.size()) {
            char32_t want = p[pi];
            bool literal = false;
            // An escape as the last pattern character is compared as itself.
            if (escape != 0 && want == escape && pi + 1 < p.size()) {
                want = p[pi + 1];
                literal = true;
            }
            if ((!literal && want == U'_') || want == s[si]) {
                pi += literal ? 2 : 1;
                ++si;
                continue;
            }
        }
        // When the subject character cannot match, the last "%" absorbs one more character and
        // matching resumes after it. For pattern "a%c" and subject "abbc", the "%" first takes
        // "b", then "bb", and then "c" matches.
        if (starP == std::u32string::npos)
            return false;
        pi = starP;
        si = ++starS;
    }
    // Trailing "%"s match the empty rest of the subject.
    while (pi < p.size() && p[pi] == U'%')
        ++pi;
    return pi == p.size();
}

int registerUnicodeCaseRules(sqlite3* db)
{
    // SQLITE_DETERMINISTIC lets SQLite use these functions in index expressions and partial
    // indexes. Registration stops at the first failure, and that code is returned. Registering
    // "like" with 2 and 3 arguments takes over the LIKE operator without and with ESCAPE.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, nocaseCollation, nullptr);
    return rc;
}

} // namespace kv::connection_detail
