#pragma once
// One row with a decimal and a date-time column, shown through the platform's field classes, and
// helpers to catch the fields' errors and to give the test's thread other separators.

#include "platform/dataset/TDateTimeFieldBr.h"
#include "platform/dataset/TDecimalFieldBR.h"
#include "platform/result/PlatformExceptions.h"
#include "runtime/data/Recordset.h"
#include "runtime/dataset/DataSet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv::testing {

struct AmountsDataSet : TDataSet {
    TDecimalFieldBR& amount;
    TDateTimeFieldBr& when;

    AmountsDataSet() : amount(AddField(named<TDecimalFieldBR>("AMOUNT"))), when(AddField(named<TDateTimeFieldBr>("WHEN")))
    {
        constexpr int nullable = adFldIsNullable | adFldMayBeNull | adFldUpdatable;
        auto rs = Recordset::Create();
        rs->Fields().Append("AMOUNT", adNumeric, 0, nullable);
        rs->Fields().Append("WHEN", adDBTimeStamp, 0, nullable);
        rs->Open();
        rs->LoadRow({Variant::null(), Variant::null()});
        rs->MoveFirst();
        setRecordset(rs);
        Open();
        Edit();
    }

    template <class F> static std::unique_ptr<F> named(std::string name)
    {
        auto field = std::make_unique<F>();
        field->setFieldName(std::move(name));
        return field;
    }
};

// What an EKovexControl carried.
struct ControlError {
    int code;
    std::string message;
    std::string value;
};

template <class Fn> std::optional<ControlError> controlErrorOf(Fn fn)
{
    try {
        fn();
    } catch (const EKovexControl& e) {
        return ControlError{e.Code(), e.Message(), e.Value()};
    }
    return std::nullopt;
}

// While it lives, the test's thread uses the start-up separators the other way round (a point where
// the program started with a comma, and the reverse), so every conversion must swap them.
class SwappedSeparators {
public:
    SwappedSeparators() : saved_(formatSettings())
    {
        const FormatSettings& startup = startupFormatSettings();
        formatSettings().decimalSeparator = startup.thousandSeparator;
        formatSettings().thousandSeparator = startup.decimalSeparator;
    }
    ~SwappedSeparators() { formatSettings() = saved_; }
    SwappedSeparators(const SwappedSeparators&) = delete;
    SwappedSeparators& operator=(const SwappedSeparators&) = delete;

private:
    FormatSettings saved_;
};

} // namespace kv::testing
