// Delphi's Format. Widths and precisions of texts count characters (code points), not bytes.

#include "runtime/delphi/Delphi.h"
#include "runtime/delphi/FloatText.h"

#include "runtime/core/Exceptions.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kv {

namespace {

constexpr std::size_t maxShownFormat = 31;   // Delphi shows at most this much of the format in its errors

// Walks the format once, copying literal text into out_ and expanding each directive in place.
// pos_ is the read position and argIndex_ the next argument to use; an index directive can move
// argIndex_. The formatter holds references to the format, the arguments and the settings, so it
// is built and run within one call, as Format does.
class Formatter {
public:
    Formatter(std::string_view format, const std::vector<FormatArg>& args, const FormatSettings& fs)
        : format_(format), args_(args), fs_(fs)
    {
    }

    std::string run()
    {
        // Text between directives is copied unchanged. A lone trailing "%" leaves peek() at '\0',
        // which directive reports as invalid.
        while (pos_ < format_.size()) {
            const std::size_t percent = format_.find('%', pos_);
            out_.append(format_.substr(pos_, percent == std::string_view::npos ? std::string_view::npos : percent - pos_));
            if (percent == std::string_view::npos)
                break;
            pos_ = percent + 1;
            directive();
        }
        return std::move(out_);
    }

private:
    struct Spec {
        bool left = false;
        int width = -1;
        int precision = -1;
        char type = 0;
    };

    // The start of the format as Delphi's messages show it, never cut inside a UTF-8 sequence.
    std::string shownFormat() const
    {
        if (format_.size() <= maxShownFormat)
            return std::string(format_);
        std::size_t end = maxShownFormat;
        // end is the first byte left out. While it is a continuation byte the cut would split a
        // character, so end moves back to that character's lead byte.
        while (end > 0 && (static_cast<unsigned char>(format_[end]) & 0xC0) == 0x80)
            --end;
        return std::string(format_.substr(0, end));
    }
    [[noreturn]] void invalid() const
    {
        throw EConvertError("Format '" + shownFormat() + "' invalid or incompatible with argument");
    }
    [[noreturn]] void missing() const { throw EConvertError("No argument for format '" + shownFormat() + "'"); }

    char peek() const { return pos_ < format_.size() ? format_[pos_] : '\0'; }

    const FormatArg& nextArg()
    {
        if (argIndex_ >= args_.size())
            missing();
        return args_[argIndex_++];
    }

    // A run of digits or "*" (an integer argument); nothing when neither is there.
    std::optional<int> number()
    {
        if (peek() == '*') {
            ++pos_;
            const FormatArg& a = nextArg();
            if (a.kind() != FormatArg::Kind::Integer)
                invalid();
            // A "*" value is clamped to ±1000000 so that width arithmetic stays within int; a
            // negative value is kept for the caller to interpret.
            return int(std::clamp<std::int64_t>(a.integer(), -1000000, 1000000));
        }
        if (peek() < '0' || peek() > '9')
            return std::nullopt;
        std::int64_t value = 0;
        while (peek() >= '0' && peek() <= '9') {
            // Saturating at 1000000 stops a long run of digits from overflowing.
            value = std::min<std::int64_t>(value * 10 + (peek() - '0'), 1000000);
            ++pos_;
        }
        return int(value);
    }

    void directive()
    {
        if (peek() == '%') {
            out_ += '%';
            ++pos_;
            return;
        }
        Spec spec;
        std::optional<int> n = number();
        // A number followed by ':' is an index, as in "%1:s", and sets argIndex_. Later directives
        // go on from the argument after it, so "%1:s %s" uses arguments 1 and 2.
        if (n && peek() == ':') {
            ++pos_;
            if (*n < 0)
                invalid();
            argIndex_ = std::size_t(*n);
            n.reset();
        }
        // '-' is looked for only when no width has been read yet; in "%1:-5d" it comes right after
        // the index.
        if (!n && peek() == '-') {
            spec.left = true;
            ++pos_;
        }
        if (!n)
            n = number();
        if (n) {
            spec.width = *n;
            if (spec.width < 0) {   // from "*": a negative width left-justifies
                spec.left = true;
                spec.width = -spec.width;
            }
        }
        if (peek() == '.') {
            ++pos_;
            // A '.' without digits, as in "%.s", gives precision 0, and a negative "*" precision
            // is also raised to 0.
            spec.precision = std::max(number().value_or(0), 0);
        }
        spec.type = peek();
        if (spec.type == '\0')
            invalid();
        ++pos_;
        pad(convert(spec), spec);
    }

    std::string convert(const Spec& spec)
    {
        // Types ignore case, so "%D" works like "%d". The type is checked before an argument is
        // taken, so an unknown type reports invalid rather than missing.
        const char type = char(spec.type | 0x20);
        if (type != 'd' && type != 'u' && type != 'x' && type != 'e' && type != 'f' && type != 'g' && type != 'n'
            && type != 'm' && type != 'p' && type != 's')
            invalid();
        const FormatArg& a = nextArg();
        switch (type) {
        case 'd': return integer(a, spec, false, false);
        case 'u': return integer(a, spec, true, false);
        case 'x': return integer(a, spec, true, true);
        case 's': return text(a, spec);
        case 'p': {
            if (a.kind() != FormatArg::Kind::Pointer)
                invalid();
            // Pointers print in hexadecimal, padded to two digits per byte of a pointer: 16 digits
            // where pointers are 8 bytes.
            return digits(std::uint64_t(a.integer()), 16, int(sizeof(void*) * 2));
        }
        default: return floating(a, spec, type);
        }
    }

    static std::string digits(std::uint64_t value, unsigned base, int minDigits)
    {
        std::string out;
        do {
            out += "0123456789ABCDEF"[value % base];
            value /= base;
        } while (value != 0);
        // Digits are built least significant first, so zeros appended here become leading zeros
        // after the reverse: (255, 16, 4) gives "00FF".
        if (int(out.size()) < minDigits)
            out.append(std::size_t(minDigits) - out.size(), '0');
        std::reverse(out.begin(), out.end());
        return out;
    }

    // Unsigned and hexadecimal forms show a negative value as the unsigned value of the same bits,
    // 32 bits wide for the narrow integer types and 64 for the wide ones.
    std::string integer(const FormatArg& a, const Spec& spec, bool asUnsigned, bool hex) const
    {
        if (a.kind() != FormatArg::Kind::Integer)
            invalid();
        const std::int64_t v = a.integer();
        const int minDigits = spec.precision;
        if (a.isUnsigned64() || asUnsigned) {
            std::uint64_t u = std::uint64_t(v);
            // For an argument that is neither wide nor unsigned 64-bit, -1 under "%x" becomes
            // 0xFFFFFFFF and prints "FFFFFFFF"; a wide -1 prints sixteen F's.
            if (!a.isUnsigned64() && !a.isWide() && v < 0)
                u = std::uint32_t(v);
            return digits(u, hex ? 16 : 10, minDigits);
        }
        // Negating in unsigned arithmetic gives the magnitude of the most negative int64 without
        // signed overflow. The sign comes before the precision zeros, so "%.5d" of -42 gives
        // "-00042".
        const std::uint64_t magnitude = v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
        return (v < 0 ? "-" : "") + digits(magnitude, 10, minDigits);
    }

    std::string text(const FormatArg& a, const Spec& spec) const
    {
        if (a.kind() != FormatArg::Kind::Text && a.kind() != FormatArg::Kind::Char)
            invalid();
        if (spec.precision < 0)
            return a.text();
        const std::string& s = a.text();
        // Precision limits a text to that many characters, cut on a character boundary rather than
        // a byte.
        return s.substr(0, byteLengthOf(s, std::size_t(spec.precision)));
    }

    std::string floating(const FormatArg& a, const Spec& spec, char type) const
    {
        if (a.kind() != FormatArg::Kind::Float)
            invalid();
        const double v = a.floating();
        switch (type) {
        // Without a precision, e and g use 15 digits, f and n use 2 decimals and m uses the
        // settings' currencyDecimals. Exponents here have at least three digits.
        case 'e': return detail::formatExponent(v, spec.precision < 0 ? 15 : spec.precision, 3, fs_);
        case 'g': return detail::formatGeneral(v, spec.precision < 0 ? 15 : spec.precision, 3, fs_);
        case 'f': return detail::formatFixed(v, spec.precision < 0 ? 2 : spec.precision, false, fs_);
        case 'n': return detail::formatFixed(v, spec.precision < 0 ? 2 : spec.precision, true, fs_);
        default: return detail::formatCurrency(v, spec.precision < 0 ? fs_.currencyDecimals : spec.precision, fs_);
        }
    }

    // The number of bytes taken by the first `characters` characters of UTF-8 text.
    static std::size_t byteLengthOf(const std::string& s, std::size_t characters)
    {
        std::size_t i = 0;
        for (std::size_t seen = 0; i < s.size(); ++i) {
            // Counts only lead bytes. For "ñab" (ñ takes two bytes) with 2 characters, the loop
            // stops at 'b' and returns 3, the bytes of "ña".
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
                if (seen == characters)
                    break;
                ++seen;
            }
        }
        return i;
    }

    static std::size_t characterCount(const std::string& s)
    {
        // Counts every byte that is not a UTF-8 continuation byte, which gives one per code point.
        return std::size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }

    void pad(const std::string& value, const Spec& spec)
    {
        const std::size_t length = characterCount(value);
        // Width counts characters, so "%5s" of "ñ" (two bytes, one character) adds four blanks. A
        // value longer than the width is never cut.
        const std::size_t fill = spec.width > 0 && std::size_t(spec.width) > length ? std::size_t(spec.width) - length : 0;
        if (!spec.left)
            out_.append(fill, ' ');
        out_ += value;
        if (spec.left)
            out_.append(fill, ' ');
    }

    std::string_view format_;
    const std::vector<FormatArg>& args_;
    const FormatSettings& fs_;
    std::size_t pos_ = 0;
    std::size_t argIndex_ = 0;
    std::string out_;
};

} // namespace

std::string Format(std::string_view format, const std::vector<FormatArg>& args, const FormatSettings& fs)
{
    return Formatter(format, args, fs).run();
}

std::string Format(std::string_view format, const std::vector<FormatArg>& args)
{
    return Format(format, args, formatSettings());
}

} // namespace kv
