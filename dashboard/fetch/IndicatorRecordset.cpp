// The indicator recordset, its row from one indicator, and the texts and dates the row is made of.

#include "dashboard/fetch/ThConsultaValoresIndicadores.h"

#include "dashboard/service/ServiceTypes.h"
#include "dashboard/template/IndicatorValueFormat.h"
#include "runtime/text/Text.h"

namespace kv::dashboard {

namespace {

constexpr std::size_t kDescriptionLength = 512;

// Exactly kDescriptionLength characters (UTF-16 units, as the field counts them): cut, or padded
// with blanks. A cut never splits a surrogate pair; the unit it would split becomes a blank.
std::string fixedDescription(std::string_view text)
{
    std::u16string units = text::utf8ToUtf16(text);
    if (units.size() > kDescriptionLength) {
        units.resize(kDescriptionLength);
        if (units.back() >= 0xD800 && units.back() <= 0xDBFF) units.back() = u' ';
    }
    units.resize(kDescriptionLength, u' ');
    return text::utf16ToUtf8(units);
}

std::string yesNo(bool value) { return value ? "S" : "N"; }

// A field's index, found when compiling: looking names up per value would fold their case each time.
consteval int col(std::string_view name)
{
    for (std::size_t i = 0; i < kIndicatorFields.size(); ++i)
        if (kIndicatorFields[i].name == name) return static_cast<int>(i);
    throw "no such indicator field";
}

} // namespace

RecordsetRef NewIndicatorRecordset()
{
    RecordsetRef values = Recordset::Create();
    for (const IndicatorFieldDef& field : kIndicatorFields)
        values->Fields().Append(field.name, field.type, field.size, adFldUpdatable);
    values->setCursorType(adOpenKeyset);
    values->setLockType(adLockOptimistic);
    values->Open();
    return values;
}

void AddIndicatorRow(Recordset& values, const TRoIndicador& indicator)
{
    const TRoPanel& panel = indicator.Panel;
    const TRoValorIndicador& now = indicator.Valor;
    const TRoValorIndicador& before = indicator.ValorAnterior;
    // The dates are read first: a text that is no date fails the row before it is added.
    const TDateTime started = TextToDateTime(now.FechaInicioCalculo);
    const TDateTime ended = TextToDateTime(now.FechaFinCalculo);
    const TDateTime startedBefore = TextToDateTime(before.FechaInicioCalculo);
    const TDateTime endedBefore = TextToDateTime(before.FechaFinCalculo);

    values.AddNew();
    try {
        values.setValue(col("NombreTablero"), Variant(panel.Tablero.Nombre));
        values.setValue(col("NombrePanel"), Variant(panel.Nombre));
        values.setValue(col("Empresa"), Variant(panel.Empresa));
        values.setValue(col("Usuario"), Variant(panel.Usuario));
        values.setValue(col("CodigoIndicador"), Variant(indicator.Codigo));
        values.setValue(col("NombreIndicador"), Variant(indicator.Nombre));
        values.setValue(col("ResumenDefinicionIndicador"), Variant(fixedDescription(indicator.Descipcion)));
        values.setValue(col("Variacion"), Variant(VariationLetter(now.Variacion, now.Funciono)));
        values.setValue(col("ResultadoTipo"), Variant(now.Tipo));
        values.setValue(col("ResultadoFormato"), Variant(now.Formato));
        values.setValue(col("ResultadoFunciono"), Variant(yesNo(now.Funciono)));
        values.setValue(col("ResultadoValor"), Variant(now.Valor));
        values.setValue(col("ReferenciaValorMinimo"), Variant(now.ReferenciaValorMinimo));
        values.setValue(col("ReferenciaValorMedio"), Variant(now.ReferenciaValorMedio));
        values.setValue(col("ReferenciaValorMaximo"), Variant(now.ReferenciaValorMAximo));
        values.setValue(col("ResultadoAntFunciono"), Variant(yesNo(before.Funciono)));
        values.setValue(col("ResultadoAntValor"), Variant(before.Valor));
        values.setValue(col("ReferenciaAntValorMinimo"), Variant(before.ReferenciaValorMinimo));
        values.setValue(col("ReferenciaAntValorMedio"), Variant(before.ReferenciaValorMedio));
        values.setValue(col("ReferenciaAntValorMaximo"), Variant(before.ReferenciaValorMAximo));
        values.setValue(col("InicioUltimaEjecucion"), Variant::fromDate(started));
        values.setValue(col("FinUltimaEjecucion"), Variant::fromDate(ended));
        values.setValue(col("InicioUltimaEjecucionAnt"), Variant::fromDate(startedBefore));
        values.setValue(col("FinUltimaEjecucionAnt"), Variant::fromDate(endedBefore));
        values.Update();
    } catch (...) {
        values.CancelUpdate();   // no half-filled row stays behind
        throw;
    }
}

// The same texts the page's values are read with.
const FormatSettings& DashboardFormatSettings() { return serviceValueSettings(); }

TDateTime TextToDateTime(std::string_view text) { return StrToDateTime(text, DashboardFormatSettings()); }

std::string VariationText(std::string_view variation)
{
    if (variation == ">") return "Aumento el valor";
    if (variation == "<") return "Disminuyó el valor";
    return "Se mantiene el mismo valor";
}

std::string VariationLetter(std::string_view variation, bool worked)
{
    return worked ? VariationText(variation).substr(0, 1) : "F";
}

} // namespace kv::dashboard
