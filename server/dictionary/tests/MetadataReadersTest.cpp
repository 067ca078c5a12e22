// Masks, company formats, datasets and fields, business objects, lookups, toolbars, associated
// processes and files.

#include "server/dictionary/tests/DictionaryTestSupport.h"

namespace kv::dictionary::testing {
namespace {

// Adds nothing to DictionaryTest. Each test runs once per database type through the instantiation
// at the end.
class MetadataReaders : public DictionaryTest {};

TEST_P(MetadataReaders, MasksWithAndWithoutACondition)
{
    struct Case { DictionaryCondition condition; const char* rows; };
    // Without a condition, the masks come by name (Cantidad, Fecha, Moneda), not by id. The
    // condition column may carry the alias in any case ("m.tipomascara"), and "fecha" still finds
    // Fecha. The quoted value is bound, so it finds nothing.
    for (const Case& c : std::vector<Case>{
             {{}, "3|Cantidad|S|c|N|8|N|S|\n2|Fecha|N|null|F|0|N|N|\n1|Moneda|S|m|N|7|S|N|\n"},
             {{{"M.NombreMascara", "fecha"}}, "2|Fecha|N|null|F|0|N|N|\n"},
             {{{"m.tipomascara", "N"}}, "3|Cantidad|S|c|N|8|N|S|\n1|Moneda|S|m|N|7|S|N|\n"},
             {{{"M.NombreMascara", "Moneda') or ('1'='1"}}, ""},
         }) {
        Variant data, value;
        Module()->GetAllMasks(c.condition, data, value);
        ASSERT_EQ(Failure(value), nullptr) << c.rows;
        EXPECT_EQ(FieldNames(data), "IDMascara,NombreMascara,VerPanelControl,ComentarioMascara,TipoMascara,"
                                    "IDVarMascara,Sistemico,EnteroDecimal");
        EXPECT_EQ(RowsText(data), c.rows);
    }
    Variant data, value;
    // A key that is not a usable column name fails, and the error names GetAllMasks.
    Module()->GetAllMasks({{"NombreMascara) or (1=1", 1}}, data, value);
    ASSERT_NE(Failure(value), nullptr);
    EXPECT_EQ(Failure(value)->Method, "GetAllMasks");
}

// Every company configuration, with its mask variables when it has any (those without first).
TEST_P(MetadataReaders, CompanyConfigurationKeepsCompaniesWithoutMaskVariables)
{
    // Sur has no mask variables, so it comes once with a Null IDVarMascara. Norte comes once per
    // variable, 7 and 8.
    const std::string sur = "null|2|.|,|-|0|(n)|n %|-n %|n $|-n $|mm/dd/yyyy|3|N|\n";
    const std::string norte = "7|1|,|.|/|255|-n|n%|-n%|$n|-$n|dd/mm/yyyy|2|S|\n8|1|,|.|/|255|-n|n%|-n%|$n|-$n|dd/mm/yyyy|2|S|\n";
    struct Case { DictionaryCondition condition; std::string rows; };
    // The condition value here is a number bound against CE.IDEmpresa. Each company then gets only
    // its own rows.
    for (const Case& c : std::vector<Case>{{{}, sur + norte}, {{{"CE.IDEmpresa", 1}}, norte}, {{{"CE.IDEmpresa", 2}}, sur}}) {
        Variant data, value;
        Module()->GetCompanyConfig(c.condition, data, value);
        ASSERT_EQ(Failure(value), nullptr);
        EXPECT_EQ(FieldNames(data), "IDVarMascara,IDEmpresa,SignoDecimal,SeparadorMil,SeparadorFecha,ColorNumNeg,"
                                    "FormaNumNeg,FormaPorcPos,FormaPorcNeg,FormaImpPos,FormaImpNeg,FormatoFecha,"
                                    "CantDigitos,DigitoObligatorio");
        EXPECT_EQ(RowsText(data), c.rows);
    }
}

TEST_P(MetadataReaders, AdditionalFieldsWithTheirDomainItems)
{
    Variant data, value;
    Module()->GetDatasetsForAdditionalFields(data, value);
    ASSERT_EQ(Failure(value), nullptr);
    // Codigo appears for both Norte and Sur. Their rows differ in one column (10 and 12), so the
    // field data belongs to each company.
    EXPECT_EQ(RowsText(data, true),
              "1|Norte|Clientes|1|Codigo|Código|E|10|1|0|0|10|20|5|20|18|18|80|40|###|Codigos|0|9999|N|{1|dos|\n1|uno|\n}|\n"
              "1|Norte|Clientes|2|Nombre|Nombre|E|40|2|0|0|10|40|5|40|18|18|200|40|null|Textos|null|null|C|{2|tres|\n}|\n"
              "2|Sur|Clientes|1|Codigo|Código|E|10|1|0|0|12|20|5|20|18|18|80|40|null|Codigos|0|9999|N|{1|dos|\n1|uno|\n}|\n");
}

TEST_P(MetadataReaders, BusinessObjectsByServerVersion)
{
    // The logical rows do not depend on the server version, so both layouts expect them.
    const char* logical = "1|PEDIDOS|1|null|2|null|null|\n2|CLIENTES|null|null|2|null|null|\n";
    Variant physical, logicalRows, value;
    Module()->GetBusinessObjects(physical, logicalRows, value);
    ASSERT_EQ(Failure(value), nullptr);
    // The default version 9.10.000 gives the newer physical columns: id, guid, ProgId, type,
    // library.
    EXPECT_EQ(RowsText(physical, true), "1|{NEW-1}|Ventas.Pedidos|L|libventas.so|\n2|{NEW-2}|Ventas.Clientes|K|libclientes.so|\n");
    EXPECT_EQ(RowsText(logicalRows, true), logical);

    // 8.90.000 is below 8.91.000, so the older layout applies. Its columns come in another order,
    // with the library first and the id repeated at the end.
    SetServerVersion("8.90.000");
    Module()->GetBusinessObjects(physical, logicalRows, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(RowsText(physical, true), "1|libventas.so|L|{OLD-1}|Viejo.Pedidos|1|\n2|libclientes.so|K|{OLD-2}|Viejo.Clientes|2|\n");
    EXPECT_EQ(RowsText(logicalRows, true), logical);
}

TEST_P(MetadataReaders, ProcessMetaInformation)
{
    Variant data, value;
    Module()->GetProcessMetaInfo(data, value);
    ASSERT_EQ(Failure(value), nullptr);
    RecordsetRef rows = VarToRecordsetRef(data);
    // The filter narrows the 13 rows to option 111 before the Recordset overload of RowsText reads
    // them.
    EXPECT_EQ(rows->RecordCount(), 13);
    rows->setFilter("IDOpcionMenu = 111");
    EXPECT_EQ(RowsText(*rows), "111|Pedidos de venta|pedidos|110|10|11|BuscarPedidos|S|PEDIDOS|N|1011|\n");
}

TEST_P(MetadataReaders, ProcessLookUpsWithTheirFields)
{
    // The expected field chapter is the same under both server versions.
    const char* fields = "{2|1|1|null|null|1|Codigo|S|Código|\n1|1|2|Nom|S|2|Nombre|S|Nombre|\n}";
    Variant data, value;
    Module()->GetProcessLookUpInfo(Variant(1011), data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(RowsText(data), std::string("111|Pedidos de venta|1011|pedidos|CLIENTES|Ventas.Clientes|{NEW-2}|1|") + fields + "|\n");

    // An empty argument lists every process, the same 13 rows as GetProcessMetaInfo.
    Module()->GetProcessLookUpInfo(Variant(), data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(VarToRecordsetRef(data)->RecordCount(), 13);

    SetServerVersion("8.0");
    // The process number given as text finds the same row as the number. Version "8.0" switches
    // only the class columns to the older values.
    Module()->GetProcessLookUpInfo(Variant("1011"), data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(RowsText(data), std::string("111|Pedidos de venta|1011|pedidos|CLIENTES|Viejo.Clientes|{OLD-2}|1|") + fields + "|\n");
}

TEST_P(MetadataReaders, SystemTableWithItsFields)
{
    const std::string clientes = "1|Clientes|T|Clientes|S|{1|1|Codigo|Código|E|S|1|10|0|0|S|null|\n"
                                 "2|1|Nombre|Nombre|E|S|0|40|0|0|N|null|\n}|\n";
    const std::string pedidos = "2|Pedidos|T|Pedidos de venta|N|{3|2|Numero|Número|E|N|1|8|0|0|S|3|\n"
                                "4|2|Observacion|null|E|S|0|200|0|0|N|null|\n}|\n";
    struct Case { Variant name; std::string rows; };
    // The table name matches regardless of case. An empty Variant and Null both mean every table.
    // The quoted value finds nothing.
    for (const Case& c : std::vector<Case>{{Variant("clientes"), clientes}, {Variant(), clientes + pedidos},
                                           {Variant::null(), clientes + pedidos}, {Variant("x' or '1'='1"), ""}}) {
        Variant data, value;
        Module()->GetSystemTable(c.name, data, value);
        ASSERT_EQ(Failure(value), nullptr);
        EXPECT_EQ(RowsText(data, true), c.rows) << VarToStr(c.name);
    }
}

TEST_P(MetadataReaders, ToolbarsAssociatedProcessesDatasetsAndFields)
{
    auto module = Module();
    Variant data, value;
    module->GetFields_rs("Pedidos", data, value);   // the first call of a fresh module
    ASSERT_EQ(Failure(value), nullptr);
    // Each field row ends with its dataset's name.
    EXPECT_EQ(RowsText(data, true), "Numero|Número|E|N|1|8|0|0|S|3|Pedidos|\nObservacion|null|E|S|0|200|0|0|N|null|Pedidos|\n");
    module->GetFields_rs("Clientes", data, value);
    EXPECT_EQ(ColumnText(data, "Campo"), "Codigo,Nombre,");

    // The argument is the component name PEDIDOS, and the answer is the dataset Pedidos. A quoted
    // variant of the name finds nothing.
    module->GetDatasets_rs("PEDIDOS", data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(RowsText(data), "Pedidos|T|Pedidos de venta|N|\n");
    module->GetDatasets_rs("Pedidos' or '1'='1", data, value);
    EXPECT_EQ(RowsText(data), "");

    module->GetToolbarMenuInfo(111, data, value);
    ASSERT_EQ(Failure(value), nullptr);
    // Both toolbar rows belong to option 111, numbered 1 and 2.
    EXPECT_EQ(RowsText(data, true), "111|1|Nuevo pedido|Nuevo|Ctrl+N|S|S|N|N|\n111|2|Borrar pedido|Borrar|Supr|S|N|N|N|\n");

    module->GetAsociatedProcesses_rs(111, data, value);
    ASSERT_EQ(Failure(value), nullptr);
    // The second associated process has Null for both its id and its target option.
    EXPECT_EQ(RowsText(data, true), "1|111|130|Clientes|S|1|1|S|N|\nnull|111|null|Relacionados|N|0|1|S|N|\n");
}

TEST_P(MetadataReaders, LookupFieldsOfAComponentsTable)
{
    Variant data, value;
    // The component comes first and the table second. Swapping them gives no rows instead of an
    // error.
    Module()->GetLookupFields_rs("PEDIDOS", "Clientes", data, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(RowsText(data, true), "CLIENTES|Clientes|2|{2|Codigo|Código|N|A|\n2|Nombre|Nom|S|A|\n}|\n");
    Module()->GetLookupFields_rs("Clientes", "PEDIDOS", data, value);   // the arguments swapped
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_EQ(RowsText(data), "");
}

TEST_P(MetadataReaders, FilesByDescription)
{
    Variant data, value;
    Module()->GetFilesList(data, value);
    ASSERT_EQ(Failure(value), nullptr);
    // The test expects these two file names, in this order.
    EXPECT_EQ(ColumnText(data, "NombreArchivo"), "libotro.so,talvocli.exe,");
}

// Test names end in /Sqlite or /Postgres.
KV_DICTIONARY_BACKENDS(MetadataReaders);

} // namespace
} // namespace kv::dictionary::testing
