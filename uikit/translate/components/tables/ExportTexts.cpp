// The texts of the export of views: resource string, its own English text and the text the Spanish
// translation sets, in the order they are set. Data only; generated once from the wording tables.
#include "uikit/translate/components/ComponentTextTables.h"

namespace kv {

namespace {
// Every row is TextKind::Set. The first text uses a positional %1 and is filled with
// fillPositional, so with {"pdf"} its Spanish side becomes "Tipo de exportación no soportado:
// pdf". The %d texts go through formatComponentText instead: for 5, export.invalidStyleIndex reads
// "Índice de estilo inválido 5" in Spanish. A marker that fillPositional finds no argument for
// stays as "%1". The ids must be unique across all tables.
constexpr ComponentText kExportTexts[] = {
    {"export.unsupportedExportType", "Unsupported export type: %1", "Tipo de exportación no soportado: %1"},
    {"export.theStyleManagerIsCurrentlyBeingUsed", "The Style Manager is currently being used elsewhere and can not be released at this stage", "El manejador de estilos actualmente está utilizado y no puede ser liberado en esta etapa"},
    {"export.cantCreateStyleManager", "Can't create style manager", "No se puede crear el manejador de estilos"},
    {"export.exportToWebPageHtml", "Export to Web page (*.html)", "Exportar a Página Web (*.html)"},
    {"export.exportToXMLDocumentXml", "Export to XML document (*.xml)", "Exportar a documento XML (*.xml)"},
    {"export.exportToTextFormatTxt", "Export to text format (*.txt)", "Exportar a archivoo de texto (*.txt)"},
    {"export.exportCacheIsEmpty", "Export cache is empty", "El caché de exportación está vacío"},
    {"export.incorrectUnionOfCells", "Incorrect union of cells", "La unión de celdas es incorrecta"},
    {"export.illegalWidthOfTheColumn", "Illegal width of the column", "El ancho de la columna es inválido"},
    {"export.invalidColumnOrRowCount", "Invalid column or row count", "Cantidad inválida de registros o columnas"},
    {"export.illegalHeightOfTheRow", "Illegal height of the row", "El alto de la fila es inválido"},
    {"export.theColumnIndexOutOfBounds", "The column index %d out of bounds", "El ínndice de la columna %d está fuera de rango"},
    {"export.theRowIndexOutOfBounds", "The row index %d out of bounds", "El ídice de la fila %d está fuera de rango"},
    {"export.invalidStyleIndex", "Invalid style index %d", "Índice de estilo inválido %d"},
    {"export.exportToMSExcelXls", "Export to MS Excel (*.xls)", "Exportar a MS Excel (*.xls)"},
    {"export.errorWriteXLSFile", "Error write XLS file", "Error al escribir el archivo XLS"},
    {"export.invalidCellDimension", "Invalid cell dimension", "La dimensión de la celda es inválida"},
    {"export.true", "True", "Verdadero"},
    {"export.false", "False", "Falso"},
};
} // namespace

// The span covers all 19 rows, which equals the table's packTotal, so the inventory gives this
// table no absent reason.
std::span<const ComponentText> exportTexts() { return kExportTexts; }

} // namespace kv
