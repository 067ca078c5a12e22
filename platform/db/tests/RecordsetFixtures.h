#pragma once
// Small recordsets for the tests of this folder: a flat one with a row of every batch status, and a
// parent with a chapter of children.

#include "runtime/data/Recordset.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kv::testing {

inline constexpr int kEditable = adFldUpdatable | adFldIsNullable;

// Id, Nombre, Importe (currency), Alta (date), Activo (boolean), Foto (bytes), all updatable.
inline RecordsetRef makeCustomers()
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Id", adInteger, 0, adFldUpdatable | adFldKeyColumn);
    rs->Fields().Append("Nombre", adVarWChar, 40, kEditable);
    rs->Fields().Append("Importe", adCurrency, 0, kEditable);
    rs->Fields().Append("Alta", adDate, 0, kEditable);
    rs->Fields().Append("Activo", adBoolean, 0, kEditable);
    rs->Fields().Append("Foto", adVarBinary, 100, kEditable);
    rs->Open();
    return rs;
}

inline void addCustomer(Recordset& rs, int id, const std::string& name, double amount)
{
    rs.AddNew();
    rs.setValue("Id", Variant(id));
    rs.setValue("Nombre", Variant(name));
    rs.setValue("Importe", Variant(Currency::fromDouble(amount)));
    rs.setValue("Alta", Variant::fromDate(EncodeDate(2024, 3, id % 28 + 1)));
    rs.setValue("Activo", Variant(id % 2 == 0));
    rs.setValue("Foto", Variant::bytes(std::string("\x00\x01\xFF", 3) + name));
    rs.Update();
}

inline void moveToId(Recordset& rs, int id)
{
    rs.setFilter(adFilterNone);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        if (rs.Value("Id").toInt32() == id) return;
    throw std::runtime_error("no row " + std::to_string(id));
}

// Rows 1 (unmodified), 2 (modified: "Bea" -> "Beatriz"), 3 (deleted) committed and changed, then 4
// added (new). Ends with no filter.
inline RecordsetRef makeCustomersWithPendingChanges()
{
    auto rs = makeCustomers();
    addCustomer(*rs, 1, "Ana", 10.5);
    addCustomer(*rs, 2, "Bea", 20.25);
    addCustomer(*rs, 3, "Carlos", 30);
    rs->UpdateBatch();
    moveToId(*rs, 2);
    rs->setValue("Nombre", Variant("Beatriz"));
    rs->Update();
    moveToId(*rs, 3);
    rs->Delete();
    addCustomer(*rs, 4, "Dora", 40);
    rs->MoveFirst();
    return rs;
}

// One row as a peer sees it: its batch status and its current and original values (as readable
// text), with chapter fields left out.
struct RowSnapshot {
    int status;
    std::vector<std::string> values;
    std::vector<std::string> originals;
    friend bool operator==(const RowSnapshot&, const RowSnapshot&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const RowSnapshot& r)
{
    os << "{status " << r.status << ":";
    for (const auto& v : r.values) os << " " << v;
    os << " | was:";
    for (const auto& v : r.originals) os << " " << v;
    return os << "}";
}

// Every row, pending deletions included, ordered by the first field; the filter ends as none.
inline std::vector<RowSnapshot> snapshot(Recordset& rs)
{
    std::vector<std::pair<std::string, RowSnapshot>> rows;
    auto take = [&] {
        RowSnapshot row{rs.Status(), {}, {}};
        for (int i = 0; i < rs.Fields().Count(); ++i) {
            if (rs.Fields().Item(i).Type() == adChapter) continue;
            row.values.push_back(VarDescribe(rs.Value(i)));
            row.originals.push_back(VarDescribe(rs.Fields().Item(i).OriginalValue()));
        }
        rows.emplace_back(row.values.empty() ? std::string() : row.values.front(), std::move(row));
    };
    rs.setFilter(adFilterPendingRecords);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        if (rs.Status() & adRecDeleted) take();
    rs.setFilter(adFilterNone);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) take();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RowSnapshot> out;
    for (auto& r : rows) out.push_back(std::move(r.second));
    return out;
}

// Orders (Id, Cliente) with a chapter "Lineas" of lines (Linea, Articulo): order 1 has two lines.
inline RecordsetRef makeLines()
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Linea", adInteger, 0, kEditable);
    rs->Fields().Append("Articulo", adVarWChar, 20, kEditable);
    rs->Open();
    return rs;
}

inline void addLine(Recordset& rs, int line, const std::string& article)
{
    rs.AddNew();
    rs.setValue("Linea", Variant(line));
    rs.setValue("Articulo", Variant(article));
    rs.Update();
}

inline RecordsetRef makeOrdersWithLines()
{
    auto orders = Recordset::Create();
    orders->Fields().Append("Id", adInteger, 0, kEditable);
    orders->Fields().Append("Cliente", adVarWChar, 20, kEditable);
    orders->Fields().Append("Lineas", adChapter, 0, adFldIsChapter);
    orders->Open();
    for (int id : {1, 2}) {
        auto lines = makeLines();
        addLine(*lines, 1, "Tornillo");
        if (id == 1) addLine(*lines, 2, "Tuerca");
        lines->UpdateBatch();
        orders->AddNew();
        orders->setValue("Id", Variant(id));
        orders->setValue("Cliente", Variant(id == 1 ? "Ana" : "Bea"));
        orders->setValue("Lineas", Variant::dispatch(lines));
        orders->Update();
    }
    orders->UpdateBatch();
    orders->MoveFirst();
    return orders;
}

inline RecordsetRef linesOf(Recordset& orders)
{
    return VarToRecordsetRef(orders.Value("Lineas"));
}

} // namespace kv::testing
