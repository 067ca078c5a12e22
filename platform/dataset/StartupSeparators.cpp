/*
 * Compares and swaps the calling thread's separators against the start-up ones. The scope keeps
 * the thread's own pair in its fields, and its destructor writes that pair back.
 */
#include "platform/dataset/StartupSeparators.h"

#include "platform/db/DbVariants.h"
#include "runtime/delphi/Delphi.h"

namespace kv {

bool UsesStartupDecimalSeparator()
{
    return formatSettings().decimalSeparator == StartupDecimalSeparator();
}

StartupSeparatorsScope::StartupSeparatorsScope()
{
    FormatSettings& fs = formatSettings();
    decimal_ = fs.decimalSeparator;
    thousand_ = fs.thousandSeparator;
    fs.decimalSeparator = StartupDecimalSeparator();
    fs.thousandSeparator = StartupThousandSeparator();
}

StartupSeparatorsScope::~StartupSeparatorsScope()
{
    FormatSettings& fs = formatSettings();
    fs.decimalSeparator = decimal_;
    fs.thousandSeparator = thousand_;
}

std::string SwapSeparators(std::string_view text, char fromDecimal, char fromThousand, char toDecimal,
                           char toThousand)
{
    std::string out(text);
    for (char& c : out) {
        // Characters that match neither are copied unchanged. If fromDecimal equals fromThousand,
        // the decimal mapping wins because it is tested first.
        if (c == fromDecimal) c = toDecimal;
        else if (c == fromThousand) c = toThousand;
    }
    return out;
}

} // namespace kv
