// Whole pages: blocks, groups, the group marker, the wrong-template page and the field list.

#include "dashboard/template/IndicatorTemplate.h"
#include "dashboard/template/IndicatorValueFormat.h"
#include "dashboard/template/tests/IndicatorRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::dashboard::testing {
namespace {

constexpr std::string_view kBlocks =
    "<--INICIO GRUPO-->[<#NombrePanel>:<#Empresa>]<--INICIO ITEM-->(<#CodigoIndicador>)<--FIN ITEM-->"
    "[/<#nombrepanel>]<--FIN GRUPO-->";

std::string render(std::string_view templateText, const std::vector<IndicatorRow>& rows)
{
    const RecordsetRef rs = indicatorRecordset(rows);
    return RenderTemplate(templateText, *rs, kDefaultGroupField, viewerGroupFieldList());
}

IndicatorRow row(const char* panel, const char* empresa, const char* codigo)
{
    IndicatorRow r;
    r.panel = panel;
    r.empresa = empresa;
    r.codigo = codigo;
    return r;
}

TEST(RenderTemplate, PagesByGroupsAndTheirMarker)
{
    const std::vector<IndicatorRow> rows = {row("P1", "ZETA", "a"), row("P1", "ZETA", "b"), row("P2", "ACME", "c"),
                                            row("P3", "ZETA", "d")};
    struct Case { std::string templateText; std::vector<IndicatorRow> rows; std::string page; };
    const std::string blocks(kBlocks);
    const std::vector<Case> cases = {
        {"H|" + blocks + "|T", rows, "H|[P1:ZETA](a)(b)[/P1][P2:ACME](c)[/P2][P3:ZETA](d)[/P3]|T"},
        // grouped by company, sorted by it, rows of a company in their fetch order
        {"H|<--CAMPOGRUPO Empresa-->" + blocks + "|T", rows, "H|[P2:ACME](c)[/P2][P1:ZETA](a)(b)(d)[/P1]|T"},
        // a field the recordset lacks: by panel, in fetch order, and the marker is gone
        {"H|<--campogrupo Color-->" + blocks + "|T", rows, "H|[P1:ZETA](a)(b)[/P1][P2:ACME](c)[/P2][P3:ZETA](d)[/P3]|T"},
        {"H|<--CAMPOGRUPO Empresa-->" + blocks + "|T", {}, "H||T"},
        {"H|" + blocks + "|T", {}, "H||T"},
        // markers ignore case
        {"<--inicio grupo-->[<#NombrePanel>]<--Inicio Item--><#CodigoIndicador><--fin item-->[/]<--FIN grupo-->", rows,
         "[P1]ab[/][P2]c[/][P3]d[/]"},
        // the first row opens its group even when its value is empty
        {blocks, {row("", "ACME", "a"), row("", "ACME", "b"), row("P2", "ACME", "c")}, "[:ACME](a)(b)[/][P2:ACME](c)[/P2]"},
        // only whole tags of the group list are replaced in header and footer
        {"<--INICIO GRUPO--><#CodigoIndicador>|<#Empresa;x>|<#USUARIO><--INICIO ITEM--><--FIN ITEM--><--FIN GRUPO-->",
         {row("P1", "ACME", "a")}, "<#CodigoIndicador>|<#Empresa;x>|ana"},
        // header values are escaped like item values
        {blocks, {row("<i>", "A&B", "a")}, "[&lt;i&gt;:A&amp;B](a)[/&lt;i&gt;]"},
    };
    for (const Case& c : cases) EXPECT_EQ(render(c.templateText, c.rows), c.page) << c.templateText;
}

// A Chilean page writes its values and the previous ones the Chilean way.
TEST(RenderTemplate, ValuesTakeThePagesSeparators)
{
    IndicatorRow sales = row("P1", "ACME", "a");
    sales.valor = "18452301";
    sales.formato = "$ %.0n";
    sales.antValor = "23.75";
    const RecordsetRef rs = indicatorRecordset({sales});
    const std::string page = RenderTemplate("<--INICIO GRUPO--><--INICIO ITEM--><#Valor>|<#ValorAnterior><--FIN ITEM--><--FIN GRUPO-->",
                                            *rs, kDefaultGroupField, viewerGroupFieldList(), CountryPageSettings("CL"));
    EXPECT_EQ(page, "$ 18.452.301|$ 24");
}

TEST(RenderTemplate, ATemplateWithoutItsMarkersGivesTheFixedPage)
{
    const std::string expected = "Plantilla incorrecta, debe usar los delimitadores: <--INICIO GRUPO-->\r\n"
                                 "<--INICIO ITEM-->\r\n<--FIN ITEM-->\r\n<--FIN GRUPO-->\r\n";
    const std::vector<std::string> templates = {
        "",
        "<html>sin marcas</html>",
        "<--INICIO GRUPO--><--INICIO ITEM--><--FIN ITEM-->",
        "<--INICIO ITEM--><--FIN ITEM--><--FIN GRUPO-->",
        "<--INICIO GRUPO--><--FIN ITEM--><--INICIO ITEM--><--FIN GRUPO-->",   // out of order
        "<--INICIO GRUPO--><--INICIO ITEM--><--FIN ITEM--><--FIN GRUPO ->",
    };
    for (const std::string& t : templates) EXPECT_EQ(render(t, {row("P1", "A", "a")}), expected) << t;
}

TEST(RenderTemplate, AnUnknownNameAddsTheFieldListAtTheFoot)
{
    const std::string page =
        render("<--INICIO GRUPO--><--INICIO ITEM--><#Precio><--FIN ITEM--><--FIN GRUPO--></html>", {row("P", "A", "a")});
    std::string expected = "&lt;Campo Precio desconocido, revise la lista al pie&gt;</html>\r\nLos campos disponibles son:"
                           "\r\n     Valor\r\n     ValorAnterior\r\n     FechaHoraFinalizacionEjecucion"
                           "\r\n     FechaHoraFinalizacionEjecucionAnterior\r\n     NombreTablero\r\n     NombrePanel";
    ASSERT_GE(page.size(), expected.size());
    EXPECT_EQ(page.substr(0, expected.size()), expected);
    EXPECT_TRUE(page.ends_with("\r\n     FinUltimaEjecucionAnt"));
    // No rows, no item, no list.
    EXPECT_EQ(render("<--INICIO GRUPO--><--INICIO ITEM--><#Precio><--FIN ITEM--><--FIN GRUPO-->", {}), "");
}

TEST(RenderTemplate, TheCallersCursorStaysWhereItWas)
{
    const RecordsetRef rs = indicatorRecordset({row("P2", "B", "a"), row("P1", "A", "b")});
    rs->MoveLast();
    RenderTemplate("<--CAMPOGRUPO Empresa-->" + std::string(kBlocks), *rs, kDefaultGroupField, viewerGroupFieldList());
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    EXPECT_EQ(rs->Sort(), "");
}

} // namespace
} // namespace kv::dashboard::testing
