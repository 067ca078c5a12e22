// The start-up and per-thread format settings.

#include "runtime/delphi/Delphi.h"
#include "runtime/delphi/LocaleFormats.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace kv {

namespace {

// The locale the environment names, or none when it names only C/POSIX (the case of services
// started without a language, which get the Spanish defaults).
locale_t environmentLocale()
{
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK | LC_MONETARY_MASK, "", locale_t(0));
    if (loc == locale_t(0))
        return loc;
    const std::string name = detail::environmentLocaleName();
    if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) {
        freelocale(loc);
        return locale_t(0);
    }
    return loc;
}

std::vector<std::string> names(locale_t loc, nl_item first, int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(nl_langinfo_l(first + i, loc));
    return out;
}

void readTime(FormatSettings& fs, locale_t loc)
{
    const auto date = detail::dateFormatFromStrftime(nl_langinfo_l(D_FMT, loc));
    if (!date.format.empty()) {
        fs.shortDateFormat = date.format;
        fs.dateSeparator = date.separator;
    }
    const auto time = detail::timeFormatFromStrftime(nl_langinfo_l(T_FMT, loc));
    if (!time.format.empty()) {
        fs.longTimeFormat = time.format;
        fs.shortTimeFormat = detail::withoutSeconds(time.format);
        fs.timeSeparator = time.separator;
    }
    if (*nl_langinfo_l(AM_STR, loc))
        fs.timeAMString = nl_langinfo_l(AM_STR, loc);
    if (*nl_langinfo_l(PM_STR, loc))
        fs.timePMString = nl_langinfo_l(PM_STR, loc);
    fs.shortMonthNames = names(loc, ABMON_1, 12);
    fs.longMonthNames = names(loc, MON_1, 12);
    fs.shortDayNames = names(loc, ABDAY_1, 7);
    fs.longDayNames = names(loc, DAY_1, 7);
    if (detail::environmentLocaleName().rfind("es", 0) != 0)
        fs.longDateFormat = "dddd, d mmmm yyyy";
}

// localeconv answers for the calling thread's locale, so the environment's locale is put on this
// thread for the moment of the reading.
void readNumbers(FormatSettings& fs, locale_t loc)
{
    const locale_t previous = uselocale(loc);
    const lconv* lc = localeconv();
    fs.decimalSeparator = detail::singleCharSeparator(lc->decimal_point, fs.decimalSeparator);
    fs.thousandSeparator = detail::singleCharSeparator(lc->thousands_sep, fs.thousandSeparator);
    if (lc->currency_symbol && *lc->currency_symbol)
        fs.currencyString = lc->currency_symbol;
    if (lc->frac_digits >= 0 && lc->frac_digits <= 18)
        fs.currencyDecimals = lc->frac_digits;
    if (lc->p_cs_precedes != CHAR_MAX)
        fs.currencyFormat = (lc->p_cs_precedes ? 0 : 1) + (lc->p_sep_by_space == 1 ? 2 : 0);
    uselocale(previous);
}

} // namespace

// The names are written here rather than kept in namespace-scope tables, so that settings made
// during static initialisation elsewhere get them too.
FormatSettings::FormatSettings()
    : shortMonthNames{"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"},
      longMonthNames{"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre",
                     "octubre", "noviembre", "diciembre"},
      shortDayNames{"dom", "lun", "mar", "mié", "jue", "vie", "sáb"},
      longDayNames{"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"}
{
}

FormatSettings FormatSettings::fromLocale()
{
    FormatSettings fs;
    const locale_t loc = environmentLocale();
    if (loc == locale_t(0))
        return fs;
    readTime(fs, loc);
    readNumbers(fs, loc);
    freelocale(loc);
    return fs;
}

const FormatSettings& startupFormatSettings()
{
    static const FormatSettings settings = FormatSettings::fromLocale();
    return settings;
}

FormatSettings& formatSettings()
{
    thread_local FormatSettings settings = startupFormatSettings();
    return settings;
}

} // namespace kv
