/*
 * Builds an open recordset with the fetch's 29 fields, all updatable and nullable, and adds one
 * record per IndicatorRow, writing only the values a row carries plus derived ones. GuidIndicador,
 * OrdenIndicador, the definition summary, the Usa flags and every Referencia field stay unset. The
 * cursor is left on the first record when there is one.
 */
#include "dashboard/template/tests/IndicatorRows.h"

namespace kv::dashboard::testing {

RecordsetRef indicatorRecordset(const std::vector<IndicatorRow>& rows)
{
    auto rs = Recordset::Create();
    const char* texts[] = {"NombreTablero", "NombrePanel", "Empresa", "Usuario", "GuidIndicador", "CodigoIndicador",
                           "NombreIndicador", "ResumenDefinicionIndicador", "Variacion"};
    constexpr auto kOptional = adFldUpdatable | adFldIsNullable;
    for (const char* name : texts) rs->Fields().Append(name, adVarChar, kIndicatorTextSize, kOptional);
    rs->Fields().Append("OrdenIndicador", adInteger, 0, kOptional);
    const char* more[] = {"UsaValorMaximo", "UsaValorMedio", "UsaValorMinimo", "ResultadoTipo", "ResultadoFormato",
                          "ResultadoFunciono", "ResultadoValor", "ReferenciaValorMinimo", "ReferenciaValorMedio",
                          "ReferenciaValorMaximo", "ResultadoAntFunciono", "ResultadoAntValor",
                          "ReferenciaAntValorMinimo", "ReferenciaAntValorMedio", "ReferenciaAntValorMaximo"};
    for (const char* name : more) rs->Fields().Append(name, adVarChar, kIndicatorTextSize, kOptional);
    for (const char* name : {"InicioUltimaEjecucion", "FinUltimaEjecucion", "InicioUltimaEjecucionAnt", "FinUltimaEjecucionAnt"})
        rs->Fields().Append(name, adDate, 0, kOptional);
    rs->Open();
    for (const IndicatorRow& r : rows) {
        rs->AddNew();
        rs->setValue("NombreTablero", Variant(r.tablero));
        rs->setValue("NombrePanel", Variant(r.panel));
        rs->setValue("Empresa", Variant(r.empresa));
        // The user is the same for every row; the group-list tests expect it in headers.
        rs->setValue("Usuario", Variant("ana"));
        rs->setValue("CodigoIndicador", Variant(r.codigo));
        rs->setValue("NombreIndicador", Variant(r.nombre));
        // Variacion follows the row's result: "N" gives "F", any other text gives "A".
        rs->setValue("Variacion", Variant(r.funciono == "N" ? "F" : "A"));
        rs->setValue("ResultadoTipo", Variant(r.tipo));
        rs->setValue("ResultadoFormato", Variant(r.formato));
        rs->setValue("ResultadoFunciono", Variant(r.funciono));
        rs->setValue("ResultadoValor", Variant(r.valor));
        rs->setValue("ResultadoAntFunciono", Variant(r.antFunciono));
        rs->setValue("ResultadoAntValor", Variant(r.antValor));
        // Dates are days offset from `fin`: with fin 46000.5 (12:00), this run starts at 11:00,
        // the previous run starts at 12:00 one day earlier and ends at 13:00 that day.
        rs->setValue("InicioUltimaEjecucion", Variant::fromDate(r.fin - 1.0 / 24));
        rs->setValue("FinUltimaEjecucion", Variant::fromDate(r.fin));
        rs->setValue("InicioUltimaEjecucionAnt", Variant::fromDate(r.fin - 1));
        rs->setValue("FinUltimaEjecucionAnt", Variant::fromDate(r.fin - 1 + 1.0 / 24));
        rs->Update();
    }
    // Skipped for an empty recordset, which has no first record to move to.
    if (!rows.empty()) rs->MoveFirst();
    return rs;
}

} // namespace kv::dashboard::testing
