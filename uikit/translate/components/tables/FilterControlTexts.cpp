// The texts of the filter control and the filter builder dialog: resource string, its own English text and the text the Spanish
// translation sets, in the order they are set. Data only; generated once from the wording tables.
#include "uikit/translate/components/ComponentTextTables.h"

namespace kv {

namespace {
// The 33 rows are checked as TcxFilterControlStrsTranslate. Three of them keep the English text in
// Spanish ("Use", "untitled.flt", "flt"), and the counts test expects exactly that many. "AND" and
// "OR" appear twice under different ids (and/builderAnd, or/builderOr); the resource strings keep
// each id as a separate string, so the two can be changed apart. The file filter row is a
// description|mask pair that toQtNameFilters turns into the Qt filter "Filtros (*.flt)".
constexpr ComponentText kFilterControlTexts[] = {
    {"filterControl.and", "AND", "Y"},
    {"filterControl.or", "OR", "O"},
    {"filterControl.notAND", "NOT AND", "NO Y"},
    {"filterControl.notOR", "NOT OR", "NO O"},
    {"filterControl.filter", "Filter", "Filtro"},
    {"filterControl.addCondition", "Add &Condition", "Agregar &Condición"},
    {"filterControl.addGroup", "Add &Group", "Agregar &Grupo"},
    {"filterControl.removeRow", "&Remove Row", "&Remover Fila"},
    {"filterControl.clearAll", "Clear &All", "Limpiar &Todo"},
    {"filterControl.pressTheButtonToAddANew", "press the button to add a new condition", "presione el botón para agregar una nueva condición"},
    {"filterControl.appliesToTheFollowingConditions", "applies to the following conditions", "se aplica a las siguientes condiciones"},
    {"filterControl.root", "<root>", "<raíz>"},
    {"filterControl.empty", "<empty>", "<vacio>"},
    {"filterControl.cantBuildFilterFromSource", "Can't build filter from source", "No se puede crear el filtro desde el origen"},
    {"filterControl.customFilter", "Custom Filter", "Filtro personalizado"},
    {"filterControl.invalidValue", "Invalid value", "Valor inválido"},
    {"filterControl.use", "Use", "Use"},
    {"filterControl.toRepresentAnySingleCharacter", "to represent any single character", "para representar cualquier caracter"},
    {"filterControl.toRepresentAnySeriesOfCharacters", "to represent any series of characters", "para representar una serie de caracteres"},
    {"filterControl.builderAnd", "AND", "Y"},
    {"filterControl.builderOr", "OR", "O"},
    {"filterControl.showRowsWhere", "Show rows where:", "Mostrar registros que cumplan con la siguiente condición:"},
    {"filterControl.filterBuilder", "Filter builder", "Constructor de Filtros"},
    {"filterControl.untitledFlt", "untitled.flt", "untitled.flt"},
    {"filterControl.openAnExistingFilter", "Open an existing filter", "Abrir un filtro existente"},
    {"filterControl.saveTheActiveFilterToFile", "Save the active filter to file", "Guardar el filtro activo a un archivo"},
    {"filterControl.saveAs", "&Save As...", "&Guardar..."},
    {"filterControl.open", "&Open...", "A&brir..."},
    {"filterControl.apply", "&Apply", "A&plicar"},
    {"filterControl.ok", "OK", "&Aceptar"},
    {"filterControl.cancel", "Cancel", "&Cancelar"},
    {"filterControl.flt", "flt", "flt"},
    {"filterControl.fileFilter", "Filters (*.flt)|*.flt", "Filtros (*.flt)|*.flt"},
};
} // namespace

// The returned span is a view over static storage, so it never dangles, and its size follows the
// array's row count.
std::span<const ComponentText> filterControlTexts() { return kFilterControlTexts; }

} // namespace kv
