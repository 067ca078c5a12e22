// The item block: placeholders, special names, escaping and where replacing stops.

#include "dashboard/template/IndicatorTemplate.h"
#include "dashboard/template/tests/IndicatorRows.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::dashboard::testing {
namespace {

TEST(ItemTags, PlaceholdersAreReplacedByTheirRules)
{
    IndicatorRow row;
    row.nombre = "Facturado";
    row.formato = "%.1f";
    struct Case { const char* item; const char* replaced; };
    const std::vector<Case> cases = {
        {"<#NombreIndicador>/<#NOMBREINDICADOR>/<#nombreindicador>", "Facturado/Facturado/Facturado"},
        {"<#valor> antes <#ValorAnterior>", "1234.5 antes 1000.0"},
        {"<#CodigoIndicador;U>", "IND1"},                       // the format of a plain field is ignored
        {"<#valor;%.3f>", "1234.5"},                            // the value's format is the row's
        {"<#FechaHoraFinalizacionEjecucion>", "12:00:00 09/12/2025"},
        {"<#fechahorafinalizacionejecucion;dd/mm/yyyy hh:NN:ss>", "09/12/2025 12:00:00"},
        {"<#FechaHoraInicioEjecucion;hh:nn>", "11:00"},
        {"<#FechaHoraFinalizacionEjecucionAnterior;dd hh>", "08 13"},
        {"<#FechaHoraInicioEjecucionAnterior;dd hh>", "08 12"},
        {"<#FechaHoraInicioEjecucion;>", "11:00:00 09/12/2025"},  // an empty format is the default
        {"[<#CodigoIndicador>|<#>|<#NombreIndicador>|<#codigoindicador>]", "[IND1|<#>|<#NombreIndicador>|IND1]"},
        {"<#CodigoIndicador> <#;x> <#NombreIndicador>", "IND1 <#;x> <#NombreIndicador>"},
        {"<#CodigoIndicador> <#NombreIndicador", "IND1 <#NombreIndicador"},
        {"<#x<#CodigoIndicador>", "&lt;Campo x&lt;#CodigoIndicador desconocido, revise la lista al pie&gt;"},
        {"a <b> c", "a <b> c"},
    };
    const RecordsetRef rs = indicatorRecordset({row});
    for (const Case& c : cases) {
        const ReplacedItem got = ReplaceItemTags(c.item, *rs);
        EXPECT_EQ(got.text, c.replaced) << c.item;
    }
}

// Values go in escaped and are never read again as template text, so a value cannot add markup
// or a placeholder of its own.
TEST(ItemTags, ValuesAreEscapedAndNotRescanned)
{
    IndicatorRow row;
    row.nombre = "<#CodigoIndicador> & \"<b>'";
    row.tipo = "CADENA";
    row.formato = "";
    row.valor = "<#valor>";
    const RecordsetRef rs = indicatorRecordset({row});
    EXPECT_EQ(ReplaceItemTags("<td title=\"<#NombreIndicador>\"><#Valor></td>", *rs).text,
              "<td title=\"&lt;#CodigoIndicador&gt; &amp; &quot;&lt;b&gt;&#39;\">&lt;#valor&gt;</td>");
}

TEST(ItemTags, UnknownNamesAreShownAndReported)
{
    const RecordsetRef rs = indicatorRecordset({IndicatorRow{}});
    const ReplacedItem unknown = ReplaceItemTags("<#Precio;x> y <#precio;X>", *rs);
    EXPECT_EQ(unknown.text, "&lt;Campo Precio desconocido, revise la lista al pie&gt; y "
                            "&lt;Campo Precio desconocido, revise la lista al pie&gt;");
    EXPECT_TRUE(unknown.unknownFieldMet);
    EXPECT_FALSE(ReplaceItemTags("<#valor>", *rs).unknownFieldMet);
}

TEST(ItemTags, ADateFieldWithoutADateIsAnError)
{
    const RecordsetRef rs = indicatorRecordset({IndicatorRow{}});
    rs->setValue("FinUltimaEjecucion", Variant::null());
    rs->Update();
    EXPECT_THROW(ReplaceItemTags("<#FechaHoraFinalizacionEjecucion>", *rs), kv::Exception);
    EXPECT_EQ(ReplaceItemTags("<#FinUltimaEjecucion>", *rs).text, "");   // as a plain field it is empty
}

} // namespace
} // namespace kv::dashboard::testing
