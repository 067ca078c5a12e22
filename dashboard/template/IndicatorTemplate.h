#pragma once
// The indicator template language: an HTML text with block markers that say what repeats per
// group and per indicator, and placeholders "<#name[;format]>" that take the values of the
// indicator recordset. Users may point the viewer at their own template files, so the language is
// an external format and every recordset value is HTML-escaped where it lands; the template's own
// text is copied as written.
//
//   head <--CAMPOGRUPO field-->? <--INICIO GRUPO--> header <--INICIO ITEM--> item <--FIN ITEM-->
//   footer <--FIN GRUPO--> tail
//
// Markers are found ignoring case, each after the one before it.

#include "runtime/data/Recordset.h"
#include "runtime/delphi/Delphi.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv::dashboard {

// The page written instead of a template that lacks a block marker.
extern const std::string_view kWrongTemplatePage;

// The group field and the group-field list the viewer renders with.
inline constexpr std::string_view kDefaultGroupField = "NombrePanel";
const std::vector<std::string>& viewerGroupFieldList();

// The page for the rows of `rs`, walked in the order they were added (deleted rows left out) by a
// clone, so the caller's cursor is left where it was. Rows are grouped by the field the template's group marker names, or by
// `defaultGroupField`; another field than the default sorts the rows by it first (stable). In the
// group header and footer only the placeholders named in `groupFieldList` are replaced. Raises
// what reading a row raises (a date field that holds no date, a field the recordset lacks).
// Numbers and dates are written with `page`'s separators (CountryPageSettings).
std::string RenderTemplate(std::string_view templateText, Recordset& rs, std::string_view defaultGroupField,
                           const std::vector<std::string>& groupFieldList, const FormatSettings& page = formatSettings());

struct ReplacedItem {
    std::string text;
    bool unknownFieldMet = false;
};
// The item block for the current row of `rs`.
ReplacedItem ReplaceItemTags(std::string_view itemText, const Recordset& rs);

// When a placeholder named no field, the page gets the list of the names an item may use.
void AppendFieldList(bool unknownFieldMet, std::string& page, const Recordset& rs);

} // namespace kv::dashboard
