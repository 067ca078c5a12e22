#pragma once
// A products dataset for the grid model's tests: ID, NAME, PRICE (shown as "0.00") and a calculated
// TOTAL, over a recordset of as many rows as a test asks for. Row i (0-based) holds ID i + 1, NAME
// "Producto <i + 1>" and PRICE (i + 1) / 2. It counts what the model makes it read.

#include "runtime/data/Recordset.h"
#include "runtime/dataset/DataSet.h"
#include "runtime/dataset/DataSource.h"
#include "runtime/dataset/FieldKinds.h"

#include <memory>
#include <set>
#include <string>

namespace kv::uikit::test {

inline RecordsetRef productRows(int count)
{
    constexpr int kNullable = adFldIsNullable | adFldMayBeNull | adFldUpdatable;
    auto rs = Recordset::Create();
    rs->Fields().Append("ID", adInteger, 0, kNullable);
    rs->Fields().Append("NAME", adVarWChar, 40, kNullable);
    rs->Fields().Append("PRICE", adDouble, 0, kNullable);
    rs->Open();
    for (int i = 1; i <= count; ++i) rs->LoadRow({i, "Producto " + std::to_string(i), i / 2.0});
    if (count > 0) rs->MoveFirst();
    return rs;
}

struct ProductsDataSet : TDataSet {
    TIntegerField& id;
    TWideStringField& name;
    TFloatField& price;
    TFloatField& total;   // calculated: PRICE * 2
    TDataSource source{this};

    // Rows whose NAME text was read, by ID; and how many times OnCalcFields ran.
    std::set<int> namesRead;
    int calculations = 0;

    explicit ProductsDataSet(int rows = 5)
        : id(AddField(named<TIntegerField>("ID"))), name(AddField(named<TWideStringField>("NAME"))),
          price(AddField(named<TFloatField>("PRICE"))), total(AddField(named<TFloatField>("TOTAL", fkCalculated)))
    {
        // The tests' texts are written with these separators, whatever the machine's locale.
        formatSettings().decimalSeparator = '.';
        formatSettings().thousandSeparator = ',';
        name.setDisplayLabel("Nombre");
        price.setDisplayFormat("0.00");
        name.OnGetText = [this](TField&, std::string&, bool) { namesRead.insert(id.AsInteger()); };
        OnCalcFields = [this](TDataSet&) {
            ++calculations;
            total.setAsFloat(price.AsFloat() * 2);
        };
        setRecordset(productRows(rows));
    }

    template <class F> static std::unique_ptr<F> named(std::string fieldName, TFieldKind kind = fkData)
    {
        auto field = std::make_unique<F>();
        field->setFieldName(std::move(fieldName));
        field->setFieldKind(kind);
        return field;
    }
};

} // namespace kv::uikit::test
