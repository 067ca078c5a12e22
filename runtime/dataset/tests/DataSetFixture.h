#pragma once
// A small products recordset and a dataset over it with persistent fields, shared by the tests.

#include "runtime/data/Recordset.h"
#include "runtime/dataset/DataSet.h"
#include "runtime/dataset/DataSetErrors.h"
#include "runtime/dataset/FieldKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::testing {

constexpr int kNullable = adFldIsNullable | adFldMayBeNull | adFldUpdatable;

// ID, NAME, PRICE: (1 Tornillo 2.5) (2 Tuerca 1.25) (3 tornillera 10) (4 Arandela 0.5) (5 Clavo 0.1)
inline RecordsetRef products()
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ID", adInteger, 0, kNullable);
    rs->Fields().Append("NAME", adVarWChar, 40, kNullable);
    rs->Fields().Append("PRICE", adDouble, 0, kNullable);
    rs->Open();
    const std::vector<std::vector<Variant>> rows = {
        {1, "Tornillo", 2.5}, {2, "Tuerca", 1.25}, {3, "tornillera", 10.0}, {4, "Arandela", 0.5}, {5, "Clavo", 0.1}};
    for (const auto& row : rows) rs->LoadRow(row);
    rs->MoveFirst();
    return rs;
}

// A dataset over products() with persistent ID, NAME and PRICE fields.
struct ProductsDataSet : TDataSet {
    TIntegerField& id;
    TWideStringField& name;
    TFloatField& price;

    explicit ProductsDataSet(RecordsetRef rs = products())
        : id(AddField(named<TIntegerField>("ID"))), name(AddField(named<TWideStringField>("NAME"))),
          price(AddField(named<TFloatField>("PRICE")))
    {
        setRecordset(std::move(rs));
    }

    template <class F> static std::unique_ptr<F> named(std::string name, TFieldKind kind = fkData)
    {
        auto field = std::make_unique<F>();
        field->setFieldName(std::move(name));
        field->setFieldKind(kind);
        return field;
    }
};

// The message of the EDatabaseError `fn` raises ("" when it raises none).
template <class Fn> std::string databaseErrorOf(Fn fn)
{
    try {
        fn();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return {};
}

} // namespace kv::testing
