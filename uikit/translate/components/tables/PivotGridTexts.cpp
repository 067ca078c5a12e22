// The texts of the pivot grid: resource string, its own English text and the text the Spanish
// translation sets, in the order they are set. Data only; generated once from the wording tables.
#include "uikit/translate/components/ComponentTextTables.h"

namespace kv {

namespace {
// The tests read these 46 rows as TcxPivotGridStrsTranslate and pin rows 0, 1, 6, 29 and 45 byte
// for byte, so the order must stay as it is. The %s and %d placeholders must keep their kind and
// order in the Spanish text. "Qtr %d" becomes "%dº Trimestre", which moves the text around the
// single %d but keeps one %d, so formatting it with 3 gives "3º Trimestre". Two rows ("%s Total"
// and "-") have Spanish equal to English, which the counts test expects.
constexpr ComponentText kPivotGridTexts[] = {
    {"pivotGrid.data", "Data", "Datos"},
    {"pivotGrid.dropFilterFieldsHere", "Drop Filter Fields Here", "Arraste aquí los campos para Filtros"},
    {"pivotGrid.dropDataFieldsHere", "Drop Data Fields Here", "Arrastre aquí los campos para Datos"},
    {"pivotGrid.dropRowFieldsHere", "Drop Row Fields Here", "Arrastre aquí los campos para Filas"},
    {"pivotGrid.dropColumnFieldsHere", "Drop Column Fields Here", "Arrastre aquí los campos para Columnas"},
    {"pivotGrid.grandTotal", "Grand Total", "Total General"},
    {"pivotGrid.noDataToDisplay", "<No data to display>", "<No hay datos para mostrar>"},
    {"pivotGrid.addTo", "Add To", "Agregar a"},
    {"pivotGrid.dragItemsToThePivotGrid", "Drag Items to the PivotGrid", "Arrastre los items a la Tabla Pivot"},
    {"pivotGrid.pivotgridFieldList", "PivotGrid Field List", "Lista de Campos de la Tabla Pivot"},
    {"pivotGrid.rowArea", "Row Area", "Filas"},
    {"pivotGrid.columnArea", "Column Area", "Columnas"},
    {"pivotGrid.filterArea", "Filter Area", "Filtros"},
    {"pivotGrid.dataArea", "Data Area", "Datos"},
    {"pivotGrid.total", "%s Total", "%s Total"},
    {"pivotGrid.count", "%s Count", "%s Cantidad"},
    {"pivotGrid.sum", "%s Sum", "%s Suma"},
    {"pivotGrid.min", "%s Min", "%s Mínimo"},
    {"pivotGrid.max", "%s Max", "%s Máximo"},
    {"pivotGrid.average", "%s Average", "%s Promedio"},
    {"pivotGrid.stddev", "%s StdDev", "%s Variación estandar"},
    {"pivotGrid.stddevp", "%s StdDevP", "%s Porc. Variación estandar"},
    {"pivotGrid.var", "%s Var", "%s Variancia"},
    {"pivotGrid.varp", "%s VarP", "%s Porc. Variancia"},
    {"pivotGrid.custom", "%s Custom", "%s Personalizado"},
    {"pivotGrid.others", "Others", "Otros"},
    {"pivotGrid.showAll", "(Show All)", "(Mostrar todo)"},
    {"pivotGrid.ok", "Ok", "Aceptar"},
    {"pivotGrid.cancel", "Cancel", "Cancelar"},
    {"pivotGrid.quarter", "Qtr %d", "%dº Trimestre"},
    {"pivotGrid.fieldMustBeInDataArea", "Field must be in data area!", "¡El campo debe estar en el area de datos!"},
    {"pivotGrid.invalidLayout", "Invalid layout!", "¡Disposición inválida!"},
    {"pivotGrid.notImplementedYet", "Not implemented yet!", "¡Aún no está implementado!"},
    {"pivotGrid.menuSeparator", "-", "-"},
    {"pivotGrid.hide", "Hide", "Ocultar"},
    {"pivotGrid.order", "Order", "Ordenar"},
    {"pivotGrid.moveToBeginning", "Move to Beginning", "Mover al principio"},
    {"pivotGrid.moveToEnd", "Move to End", "Mover al final"},
    {"pivotGrid.moveToLeft", "Move to Left", "Mover a la izquierda"},
    {"pivotGrid.moveToRight", "Move to Right", "Mover a la derecha"},
    {"pivotGrid.expand", "Expand", "Expandir"},
    {"pivotGrid.collapse", "Collapse", "Colapsar"},
    {"pivotGrid.expandAll", "Expand All", "Expandir todo"},
    {"pivotGrid.collapseAll", "Collapse All", "Colapsar todo"},
    {"pivotGrid.showFieldList", "Show Field List", "Mostrar lista de campos"},
    {"pivotGrid.hideFieldList", "Hide Field List", "Ocultar lista de campos"},
};
} // namespace

// The function hands out a view of the constant table, so callers cannot change the rows, and the
// span stays valid after the call.
std::span<const ComponentText> pivotGridTexts() { return kPivotGridTexts; }

} // namespace kv
