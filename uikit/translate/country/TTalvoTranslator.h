#pragma once
// The country wording translator. Screens are written with Argentine terms (or with table keys);
// this class replaces each word of a caption that matches a key of the wording table by the wording
// of the installation's country, carrying the case pattern of the written word over to it. Words are
// matched ignoring the case of a to z only. It is used only through its class operations; every
// operation answers a new text and nothing changes between calls.
//
// Texts are UTF-8. A caption without table words (and without the product name) comes back byte for
// byte: only matched words change, and only trailing blanks of a translated word are trimmed.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::uikit {

class TTalvoTranslator {
public:
    TTalvoTranslator() = delete;

    // The result columns: the Argentine and the Chilean wording.
    static constexpr int kArgentine = 1;
    static constexpr int kChilean = 2;

    // Builds the upper-cased copy of the keys that lookups compare against. The program's start-up
    // calls it; a lookup before it builds the copy itself, once.
    static void Initialize();

    // Translates a caption phrase by phrase into result column 1 or 2 (any other column raises
    // std::invalid_argument). The width mode has no effect; the form translation passes -1.
    static std::string Translate(std::string_view caption, int widthMode, int resultColumn);
    // Splits the caption at the delimiters and translates each word.
    static std::string TranslatePhrase(std::string_view caption, int resultColumn);

    // The earliest delimiter of `text`: " ", CR LF, ":", "(", ")" or ",". A lone CR or LF is none.
    struct Token {
        std::size_t position = std::string_view::npos;   // npos when the text holds no delimiter
        std::string_view text;
    };
    static Token NextToken(std::string_view text);

    // One word: its wording, in the case the word shows, the product name capitalised, trailing
    // blanks trimmed.
    static std::string TranslateWord(std::string_view word, bool firstWord, int resultColumn);
    // The wording of the first row whose key matches the word ignoring the case of a to z; the word
    // itself when no row matches.
    static std::string Lookup(std::string_view word, int resultColumn);
    // The wording in the case pattern of the written word (the first of seven rules that holds).
    static std::string ApplyCasePattern(std::string_view source, std::string_view wording, bool firstWord);
    // "talvo" in any case of a to z becomes "Talvo"; any other word is unchanged.
    static std::string CapitalizeProductName(std::string_view word);
};

// A dotted abbreviation: even length of at least 2, a letter (A to Z, a to z) at each odd position
// followed by ".". "R.U.T." and "A.F.J.P." are; "Nro." and "C.U.I.T" are not.
bool IsAbbreviation(std::string_view text) noexcept;

} // namespace kv::uikit
