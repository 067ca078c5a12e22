#pragma once
// The field class of the client dataset's decimal columns. Its texts are always read and written
// with the decimal and thousands separators the program found at start-up; what the user sees and
// types uses the calling thread's current ones, so a screen shows "1,000.5" whichever separators
// the regional settings had when the program started.

#include "runtime/dataset/FieldKinds.h"

#include <string>
#include <string_view>

namespace kv {

class TDecimalFieldBR : public TFMTBCDField {
public:
    // The valid characters take the current decimal separator instead of the start-up one.
    TDecimalFieldBR();

    // The value as a double: AsString read with the current separators; 0 when the text is empty.
    virtual double GetFloatValue() const;
    // AsString takes `value` written with the current separators.
    virtual void SetFloatValue(double value);

protected:
    // The first request cuts a sectioned DisplayFormat to its positive section, once per field.
    std::string GetText(bool displayText) const override;
    // The text's current separators become the start-up ones before it is read.
    void SetAsString(std::string_view text) override;
    // Decimals pass through the platform's decimal copy (read with the start-up separator).
    void SetAsVariant(const Variant& value) override;

private:
    void trimDisplayFormat() const;

    mutable bool displayFormatTrimmed_ = false;
};

} // namespace kv
