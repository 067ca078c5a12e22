#include "dashboard/template/tests/TemplateFuzzCheck.h"

#include "dashboard/template/IndicatorTemplate.h"
#include "dashboard/template/tests/IndicatorRows.h"

#include "runtime/core/Exceptions.h"
#include "runtime/data/FieldValue.h"

#include <vector>

namespace kv::dashboard::testing {

namespace {

// A byte no seed template holds: a value's "<" followed by it would show an unescaped value.
constexpr char kMark = '\x7f';

std::vector<std::string_view> splitAtNul(std::string_view input)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t nul = input.find('\0', start);
        parts.push_back(input.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
        if (nul == std::string_view::npos) return parts;
        start = nul + 1;
    }
}

} // namespace

std::string checkTemplateInput(std::string_view input)
{
    const std::vector<std::string_view> parts = splitAtNul(input);
    const std::string hostile = std::string("x<") + kMark + "<#NombreIndicador><#valor>&\"'";
    std::vector<IndicatorRow> rows(3);
    rows[0].nombre = hostile;
    rows[0].panel = hostile;
    rows[1].empresa = hostile;
    rows[1].tipo = "CADENA";
    rows[1].valor = hostile;
    rows[2].panel = "Otro";
    rows[2].funciono = "N";
    // An override longer than the fixture's columns hold never reaches the renderer; any other
    // failure to build the rows is a fault, and is let through.
    for (std::size_t part = 1; part < parts.size() && part < 4; ++part)
        if (data_detail::utf16Length(parts[part]) > static_cast<std::size_t>(kIndicatorTextSize)) return {};
    for (IndicatorRow& row : rows) {
        if (parts.size() > 1) row.formato = std::string(parts[1]);
        if (parts.size() > 2) row.valor = std::string(parts[2]);
        if (parts.size() > 3) row.tipo = std::string(parts[3]);
    }
    const RecordsetRef rs = indicatorRecordset(rows);
    std::string page;
    try {
        page = RenderTemplate(parts[0], *rs, kDefaultGroupField, viewerGroupFieldList());
    } catch (const kv::Exception&) {
        return {};   // the viewer shows such a failure as its message page
    }
    const std::size_t bound = 64 * (input.size() + 256) * (rows.size() + 1);
    if (page.size() > bound)
        return "page of " + std::to_string(page.size()) + " bytes for an input of " + std::to_string(input.size());
    if (input.find(kMark) == std::string_view::npos && page.find(std::string("<") + kMark) != std::string::npos)
        return "a value's '<' reached the page unescaped";
    return {};
}

} // namespace kv::dashboard::testing
