#pragma once
// Small recordsets the tests share, and helpers that read them back.

#include "runtime/data/Recordset.h"
#include "runtime/data/RecordsetErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kv::testing {

inline constexpr int kNullable = adFldIsNullable | adFldUpdatable;

// People: Id, Name, Amount, Born, [Full Name]; six committed rows (Id 1..6).
//   1 "Ana"        10.5  2020-01-31  "Ana Pérez"
//   2 "bruno"      20    Null        "Bruno Díaz"
//   3 "Carla"      Null  2019-05-01  "Carla Ruiz"
//   4 "O'Brien"    7     2018-03-03  Null
//   5 "ana maría"  30    2021-07-15  "Ana María Gil"
//   6 Null         15    2020-01-31  "Sin Nombre"
inline RecordsetRef people()
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Id", adInteger, 0, adFldUpdatable | adFldKeyColumn);
    rs->Fields().Append("Name", adVarChar, 50, kNullable);
    rs->Fields().Append("Amount", adDouble, 0, kNullable);
    rs->Fields().Append("Born", adDate, 0, kNullable);
    rs->Fields().Append("Full Name", adVarWChar, 100, kNullable);
    rs->Open();
    auto date = [](int y, int m, int d) { return Variant::fromDate(EncodeDate(y, m, d)); };
    const Variant null = Variant::null();
    rs->LoadRow({Variant(1), Variant("Ana"), Variant(10.5), date(2020, 1, 31), Variant("Ana Pérez")});
    rs->LoadRow({Variant(2), Variant("bruno"), Variant(20.0), null, Variant("Bruno Díaz")});
    rs->LoadRow({Variant(3), Variant("Carla"), null, date(2019, 5, 1), Variant("Carla Ruiz")});
    rs->LoadRow({Variant(4), Variant("O'Brien"), Variant(7.0), date(2018, 3, 3), null});
    rs->LoadRow({Variant(5), Variant("ana maría"), Variant(30.0), date(2021, 7, 15), Variant("Ana María Gil")});
    rs->LoadRow({Variant(6), null, Variant(15.0), date(2020, 1, 31), Variant("Sin Nombre")});
    rs->MoveFirst();
    return rs;
}

// The Id of every row the recordset shows, from the first; the cursor ends at EOF.
inline std::vector<int> ids(Recordset& rs)
{
    std::vector<int> out;
    if (rs.RecordCount() == 0) return out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(rs.Value("Id").toInt32());
    return out;
}

// Runs `fn` and answers the EOleException error code it raised (0 when none).
inline std::int32_t oleErrorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const EOleException& e) {
        return e.ErrorCode();
    }
    return 0;
}

inline void moveToId(Recordset& rs, int id)
{
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        if (rs.Value("Id").toInt32() == id) return;
    FAIL() << "no row with Id " << id;
}

} // namespace kv::testing
