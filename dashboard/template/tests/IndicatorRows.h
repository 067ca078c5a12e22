#pragma once
// Indicator recordsets for the template's tests: the 29 fields the fetch writes, in its order, and
// rows given by the few values a test cares about.

#include "runtime/data/Recordset.h"

#include <string>
#include <vector>

namespace kv::dashboard::testing {

struct IndicatorRow {
    std::string tablero = "Ventas";
    std::string panel = "Diario";
    std::string empresa = "ACME";
    std::string codigo = "IND1";
    std::string nombre = "Facturado";
    std::string funciono = "S";
    std::string valor = "1234.5";
    std::string tipo = "NUMERO";
    std::string formato = "%.2f";
    std::string antFunciono = "S";
    std::string antValor = "1000";
    double fin = 46000.5;   // 09/12/2025 12:00:00
};

// The defined size of the recordset's text fields (UTF-16 units): a longer value is refused.
inline constexpr int kIndicatorTextSize = 255;

RecordsetRef indicatorRecordset(const std::vector<IndicatorRow>& rows);

} // namespace kv::dashboard::testing
