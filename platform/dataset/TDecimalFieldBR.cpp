/*
 * The decimal field's texts are kept in the start-up separators while the user works with the
 * current ones. GetText and SetAsString call TFMTBCDField inside a StartupSeparatorsScope and swap
 * the separators on the way out or in. When the two sets already agree, the base is called
 * directly.
 */
#include "platform/dataset/TDecimalFieldBR.h"

#include "platform/dataset/StartupSeparators.h"
#include "platform/db/DbVariants.h"
#include "runtime/delphi/Delphi.h"

namespace kv {

namespace {

void setValid(std::bitset<256>& chars, char c, bool valid) { chars.set(static_cast<unsigned char>(c), valid); }

} // namespace

TDecimalFieldBR::TDecimalFieldBR()
{
    // The start-up separator is cleared first and the current one set after, so if both are the
    // same character it stays valid.
    setValid(validChars_, StartupDecimalSeparator(), false);
    setValid(validChars_, formatSettings().decimalSeparator, true);
}

double TDecimalFieldBR::GetFloatValue() const
{
    const std::string text = AsString();
    // An empty text gives 0 rather than a conversion error.
    return text.empty() ? 0.0 : StrToFloat(text, formatSettings());
}

void TDecimalFieldBR::SetFloatValue(double value) { setAsString(FloatToStr(value, formatSettings())); }

// Only the positive section is kept: negative values then show with a minus sign, as the screens
// expect, instead of the negative section's parentheses. A format assigned later stays as given.
void TDecimalFieldBR::trimDisplayFormat() const
{
    if (displayFormatTrimmed_) return;
    displayFormatTrimmed_ = true;
    const std::string& format = DisplayFormat();
    // For example, "#,##0.00;(#,##0.00)" becomes "#,##0.00".
    if (const auto cut = format.find(';'); cut != std::string::npos)
        const_cast<TDecimalFieldBR*>(this)->setDisplayFormat(format.substr(0, cut));
}

std::string TDecimalFieldBR::GetText(bool displayText) const
{
    trimDisplayFormat();
    if (UsesStartupDecimalSeparator()) return TFMTBCDField::GetText(displayText);
    std::string text;
    {
        StartupSeparatorsScope startup;
        // The scope is limited to the base call. If the start-up separators are ',' for decimals
        // and '.' for thousands, the base writes "1.000,5", and the swap to the current '.' and
        // ',' gives "1,000.5".
        text = TFMTBCDField::GetText(displayText);
    }
    const FormatSettings& fs = formatSettings();
    return SwapSeparators(text, StartupDecimalSeparator(), StartupThousandSeparator(), fs.decimalSeparator,
                          fs.thousandSeparator);
}

void TDecimalFieldBR::SetAsString(std::string_view text)
{
    if (UsesStartupDecimalSeparator()) return TFMTBCDField::SetAsString(text);
    const FormatSettings& fs = formatSettings();
    // This is the reverse swap, so the base reads the text in the start-up separators it expects.
    const std::string startupText = SwapSeparators(text, fs.decimalSeparator, fs.thousandSeparator,
                                                   StartupDecimalSeparator(), StartupThousandSeparator());
    StartupSeparatorsScope startup;
    TFMTBCDField::SetAsString(startupText);
}

void TDecimalFieldBR::SetAsVariant(const Variant& value) { TField::SetAsVariant(CopyBcdVariant(value)); }

} // namespace kv
