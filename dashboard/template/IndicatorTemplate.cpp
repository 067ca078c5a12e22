/*
 * Renders the indicator page. The group-field marker is taken out of the template first, the rest
 * is cut at the four block markers, and each block is compiled once into a TagPattern. A clone of
 * the recordset is then walked. The head is written first, then for each run of rows with the same
 * group value a header, every item and a footer, and finally the tail. An item placeholder naming
 * no field sets a flag on the item pattern, and AppendFieldList then adds the field list after the
 * tail.
 */
#include "dashboard/template/IndicatorTemplate.h"

#include "dashboard/template/HtmlText.h"
#include "dashboard/template/TagPattern.h"

#include "runtime/text/Text.h"
#include "runtime/variant/Variant.h"

#include <optional>

namespace kv::dashboard {

const std::string_view kWrongTemplatePage =
    "Plantilla incorrecta, debe usar los delimitadores: <--INICIO GRUPO-->\r\n<--INICIO ITEM-->\r\n"
    "<--FIN ITEM-->\r\n<--FIN GRUPO-->\r\n";

namespace {

constexpr std::string_view kGroupFieldMarker = "<--CAMPOGRUPO ";
constexpr std::string_view kMarkers[] = {"<--INICIO GRUPO-->", "<--INICIO ITEM-->", "<--FIN ITEM-->", "<--FIN GRUPO-->"};

struct TemplateBlocks {
    std::string_view head, header, item, footer, tail;
};

// The blocks between the four markers, each marker looked for after the one before it.
std::optional<TemplateBlocks> cutBlocks(std::string_view text)
{
    // `from` moves past each found marker, so a marker is searched for only after the previous
    // one; four markers that each appear once but out of order give nullopt.
    std::size_t at[4];
    std::size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        at[i] = findIgnoringCase(text, kMarkers[i], from);
        if (at[i] == std::string_view::npos) return std::nullopt;
        from = at[i] + kMarkers[i].size();
    }
    const auto between = [&](int i) {
        const std::size_t start = at[i] + kMarkers[i].size();
        return text.substr(start, at[i + 1] - start);
    };
    // After the loop `from` lies just past <--FIN GRUPO-->, so the tail is everything after it;
    // the markers themselves never reach the output.
    return TemplateBlocks{text.substr(0, at[0]), between(0), between(1), between(2), text.substr(from)};
}

bool hasField(const Fields& fields, std::string_view name)
{
    for (int i = 0; i < fields.Count(); ++i)
        if (text::equalsIgnoreCase(fields.Item(i).Name(), name)) return true;
    return false;
}

// Takes the group-field marker out of the text and answers the field to group by.
std::string takeGroupField(std::string& text, const Fields& fields, std::string_view defaultGroupField)
{
    const std::size_t at = findIgnoringCase(text, kGroupFieldMarker);
    if (at == std::string::npos) return std::string(defaultGroupField);
    const std::size_t nameStart = at + kGroupFieldMarker.size();
    // The name runs to the first "-->" after the marker, so "<--CAMPOGRUPO Empresa-->" gives
    // "Empresa".
    const std::size_t end = text.find("-->", nameStart);
    if (end == std::string::npos) return std::string(defaultGroupField);   // an unfinished marker is text
    std::string name = text.substr(nameStart, end - nameStart);
    // The marker is erased even when the name is not a field, so it cannot appear in a block or be
    // mistaken for text.
    text.erase(at, end + 3 - at);
    return hasField(fields, name) ? name : std::string(defaultGroupField);
}

} // namespace

const std::vector<std::string>& viewerGroupFieldList()
{
    static const std::vector<std::string> list = {"Empresa", "NombreTablero", "NombrePanel", "Empresa", "Usuario"};
    return list;
}

std::string RenderTemplate(std::string_view templateText, Recordset& rs, std::string_view defaultGroupField,
                           const std::vector<std::string>& groupFieldList, const FormatSettings& page)
{
    std::string text(templateText);
    const std::string groupField = takeGroupField(text, rs.Fields(), defaultGroupField);
    const std::optional<TemplateBlocks> blocks = cutBlocks(text);
    if (!blocks) return std::string(kWrongTemplatePage);

    // A clone walks the rows, so the caller's cursor and sort stay as they were.
    RecordsetRef rows = rs.Clone();
    // Rows are sorted only for a non-default group field, and names holding "]" or "," are never
    // put into the bracketed sort text.
    if (!text::equalsIgnoreCase(groupField, defaultGroupField) && groupField.find_first_of("],") == std::string::npos)
        rows->setSort("[" + groupField + "]");
    const TagPattern header = TagPattern::compileGroup(blocks->header, rs.Fields(), groupFieldList);
    const TagPattern footer = TagPattern::compileGroup(blocks->footer, rs.Fields(), groupFieldList);
    const TagPattern item = TagPattern::compileItem(blocks->item, rs.Fields());

    std::string out(blocks->head);
    bool itemsWritten = false;
    rows->MoveFirst();
    // The group field's index is looked up once; on an empty recordset the loop never runs, so -1
    // is never read.
    const int groupIndex = rows->Eof() ? -1 : rows->Fields().Item(groupField).Index();
    while (!rows->Eof()) {
        // The first row always opens a group, even when its group value is empty.
        const std::string group = VarToStr(rows->Value(groupIndex));
        std::string groupFooter;
        header.appendTo(out, *rows, page);
        // The footer is rendered now, from the group's first row, because the cursor is already
        // past the group when the footer is written.
        footer.appendTo(groupFooter, *rows, page);
        do {
            item.appendTo(out, *rows, page);
            itemsWritten = true;
            rows->MoveNext();
        } while (!rows->Eof() && VarToStr(rows->Value(groupIndex)) == group);
        out += groupFooter;
    }
    out += blocks->tail;
    // The field list is added only when at least one item was written and the item block held an
    // unknown placeholder.
    AppendFieldList(itemsWritten && item.metUnknownField(), out, rs);
    return out;
}

ReplacedItem ReplaceItemTags(std::string_view itemText, const Recordset& rs)
{
    const TagPattern item = TagPattern::compileItem(itemText, rs.Fields());
    ReplacedItem replaced;
    item.appendTo(replaced.text, rs);
    replaced.unknownFieldMet = item.metUnknownField();
    return replaced;
}

void AppendFieldList(bool unknownFieldMet, std::string& page, const Recordset& rs)
{
    if (!unknownFieldMet) return;
    page += "\r\nLos campos disponibles son:";
    for (const char* name : {"Valor", "ValorAnterior", "FechaHoraFinalizacionEjecucion", "FechaHoraFinalizacionEjecucionAnterior"})
        page.append("\r\n     ").append(name);
    for (int i = 0; i < rs.Fields().Count(); ++i) {
        page += "\r\n     ";
        appendEscapedHtml(page, rs.Fields().Item(i).Name());
    }
}

} // namespace kv::dashboard
