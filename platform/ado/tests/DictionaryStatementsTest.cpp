// The dictionary's own statements (SQL Server texts, as the readers build them) run through the ADO
// command on SQLite and on PostgreSQL and give the same rows.

#include "platform/ado/TCommandBR.h"
#include "platform/shape/tests/RecordsetText.h"
#include "platform/sql/InstallDialect.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <sstream>

namespace kv::ado {
namespace {

struct Statement {
    std::string name;
    std::string text;
    std::vector<Variant> parameters;
    bool ordered = true;       // false: the statement fixes no row order; rows compare as a set
    bool fixAdoShape = false;  // the readers run most statements without the rewrite

    // Defaults let a two-string brace list stand for an ordered statement without parameters that
    // runs without the rewrite.
    Statement(std::string n, std::string t, std::vector<Variant> p = {}, bool o = true, bool f = false)
        : name(std::move(n)), text(std::move(t)), parameters(std::move(p)), ordered(o), fixAdoShape(f)
    {
    }
};

// Rows as text; without a fixed order, rows (and chapter rows) sorted.
std::string Rows(Recordset& rs, bool ordered)
{
    std::vector<std::string> rows;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        std::string row;
        for (int i = 0; i < rs.Fields().Count(); ++i) {
            const Variant v = rs.Value(i);
            // A field holding a chapter is rendered recursively inside braces with the same
            // ordered flag, so an unordered statement also sorts its child rows; an empty chapter
            // gives "{}".
            if (RecordsetRef chapter = VarToRecordsetRef(v))
                row += "{" + (chapter->RecordCount() ? Rows(*chapter, ordered) : "") + "}";
            else
                row += v.isNull() ? "null" : v.toString();
            // Every field ends with "|", so a one-column row holding 1 renders as "1|".
            row += "|";
        }
        rows.push_back(row);
    }
    // Sorting the finished row texts makes the comparison independent of row order; for example
    // rows "b|" and "a|" give "a|\nb|\n".
    if (!ordered) std::sort(rows.begin(), rows.end());
    std::string out;
    for (const auto& r : rows) out += r + "\n";
    return out;
}

// The texts are SQL Server syntax (TOP, "+" concatenation, "=*" outer join, ISNULL, SHAPE) and run
// unchanged, so each database must get its rows through the dialect pass. The "?" markers are
// bound in order, which is why "password" passes its value twice. Only "system table" and "lookup
// fields" ask for the rewrite.
std::vector<Statement> DictionaryStatements()
{
    const std::string user = "kovex\\ana";
    return {
        {"domains", "select IdDominioCuenta,DescripcionDominioCuenta,Habilitada, CantEmpresas,CantUsuarios, "
                    "Upper(NombreDominiocuenta) as NombreDominiocuenta from dominiocuenta", {}, false},
        {"access id", "Select Top 1 * From Atributo Where DescripcionAtributo = 'Acceso'"},
        {"user companies",
         "Select Distinct E.IdEmpresa,E.NombreEmpresa                      From empresa E Join Permiso P                 "
         "                     On (E.IdEmpresa=P.IdEmpresa) Join usuario U                      on (U.IdUsuario=P.IdUsuario) "
         "                                    join DominioCuenta DC on (U.iddominiocuenta=DC.IdDominioCuenta) Where "
         "DC.NombreDominioCuenta+'\\'+U.NombreUsuario=?Order by E.NombreEmpresa ",
         {user}},
        {"password", "Select U.Clave                                                 From  Usuario u Left join DominioCuenta "
                     "DC on (U.iddominiocuenta=DC.IdDominioCuenta) Where DC.NombreDominioCuenta+'\\'+U.NombreUsuario=? "
                     "Union  Select U.Clave from usuario u where U.NombreUsuario=? and IdDominioCuenta is null",
         {"admin", "admin"}, false},
        {"masks", "Select MVM.IDMascara as IDMascara, NombreMascara, VerPanelControl, ComentarioMascara, TipoMascara, "
                  "MVM.IDVariableMascara as IDVarMascara, Sistemico, EnteroDecimal From Mascara M, MascaraVariableMascara "
                  "MVM, VariableMascara VM Where (M.IDMascara = MVM.IDMascara) and (VM.IDVariableMascara = "
                  "MVM.IDVariableMascara) and (M.TipoMascara = 'N') Union ( Select IDMascara, NombreMascara, "
                  "VerPanelControl, ComentarioMascara, TipoMascara, 0,'N', 'N' From Mascara M Where (TipoMascara <> 'N') ) "
                  "Order by NombreMascara "},
        {"company config",
         "Select VME.IDVariableMascara as IDVarMascara, CE.IDEmpresa as IDEmpresa, SignoDecimal, SeparadorMil, "
         "SeparadorFecha, ColorNumeroNegativo as ColorNumNeg, FormatoNumeroNegativo as FormaNumNeg, "
         "FormatoPorcentajePositivo as FormaPorcPos, FormatoPorcentajeNegativo as FormaPorcNeg, "
         "FormatoImportePositivo as FormaImpPos, FormatoImporteNegativo as FormaImpNeg, FormatoFecha, CantDigitos, "
         "DigitoObligatorio From VariableMascaraEmpresa VME, ConfiguracionEmpresa CE Where (VME.IDEmpresa =* "
         "CE.IDEmpresa) Order by VME.IDEmpresa, VME.IDVariableMascara "},
        {"count", "Select Count(*) From (Select P.*, AccesoTotal From Permiso P join Rol R On (P.IDRol = R.IDRol) Where "
                  "IDUsuario = 1 and IDEmpresa = 2 and AccesoTotal = 'S') ConsultaparaContar"},
        {"roles", "Select Distinct R.IDRol, R.NombreRol, AM.NumeroAtributo, R.AccesoTotal, R.BuscarMaximo, "
                  "R.CantRegistroBuscar,R.CantRegistroMultidimensional,R.TamanioReporte                 ,R.IdDominioCuenta "
                  "From Rol R Left join (RolAtributo RA Join AtributoMenu AM On (AM.IDAtributo = RA.IDAtributo and "
                  "AM.IDOpcionMenu = RA.IDOpcionMenu)) On (R.IDRol = RA.IDRol) Order by R.IDRol, AM.NumeroAtributo"},
        {"additional fields",
         "SHAPE {     Select e.IdEmpresa,E.NombreEmpresa, d.Dataset,c.IdCampo,c.Campo,c.Titulo,c.TipoLectura,c.Longitud,"
         "c.IDDominio,           c.PrecisionCampo, c.EscalaCampo,           ca.IzqCampo, ca.TopeCampo, ca.IzqTitulo, "
         "ca.TopeTitulo, ca.AlturaCampo, ca.AlturaTitulo,           ca.AnchoCampo, ca.AnchoTitulo, ca.Mascara ,  "
         "do.Dominio, do.MinVal, do.MaxVal, do.tipodato    From Campo c join campoadicional ca on (c.idcampo=ca.idcampo)"
         "         join Dataset D on (d.iddataset = c.iddataset)         join Empresa E on (e.IdEmpresa=ca.idEmpresa)  "
         "       join dominio do on (c.idDominio=do.IdDominio)  }    APPEND ( {select IdDominio,ItemDominio  from "
         "ItemDominio}              RELATE IdDominio TO IDdominio ) as rsItemDominio ",
         {}, false},
        {"system table",
         "SHAPE {select IDDataset ,Dataset, TipoDeDataset, Titulo, CampoAdicional        from dataset  Where "
         "dataset='Clientes'} APPEND (  {Select IDCampo, IDDataset, Campo, Titulo,TipoLectura, Visible,  OrdenPrimKey, "
         "Longitud, PrecisionCampo, EscalaCampo,  Obligatorio, IDMascara  from campo } RELATE IDdataset TO IDdataset )  "
         "as rsCampo ",
         {}, false, true},
        {"lookup fields",
         "SHAPE { SELECT NCLLookup.NombreCompLogico, Dataset.Dataset, LCNCampo.IDLookupLCN FROM LCNCampo, LCNTabla, "
         "Dataset, NombreComponenteLogico NCLMaster, NombreComponenteLogico NCLLookup WHERE Dataset.Dataset = ? AND "
         "NCLMaster.NombreCompLogico = ? AND LCNTabla.IDTabla = Dataset.IDDataset ANd LCNTabla.IDNombreCompLogico = "
         "NCLMaster.IDNombreCompLogico AND LCNCampo.IDTabla = LCNTabla.IDTabla AND LCNCampo.IDMaestroLCN = "
         "LCNTabla.IDNombreCompLogico AND LCNCampo.IDLookupLCN = NCLLookup.IDNombreCompLogico } APPEND ( { select "
         "LC.IDNombreCompLogico, Campo.Campo, ISNULL(LC.Titulo, Campo.Titulo) Titulo, ISNULL(LC.EsVisible, "
         "Campo.Visible) EsVisible, Campo.Categoria from LookupCampo LC, Campo where LC.IDCampo = Campo.IDCampo } "
         "RELATE IDLookupLCN TO IDNombreCompLogico ) as rsLookupFieldsInfo ",
         {"Clientes", "CLI"}, false, true},
    };
}

// One loaded dictionary database of the given type; the same statements run against each instance
// so their row texts can be compared.
class Dictionary {
public:
    Dictionary(DatabaseType type, std::string connectionString) : db_(type, std::move(connectionString))
    {
        // The dialect pass is installed before the script runs, so the script's statements go
        // through it too.
        kv::sql::installDialect(db_);
        db_.Open();
        // KV_TEST_DATA must be set; the test asserts this before building either Dictionary.
        std::ifstream file(std::string(std::getenv("KV_TEST_DATA")) + "/tests/data/dictionary.sql");
        if (!file) throw std::runtime_error("tests/data/dictionary.sql is missing");
        std::stringstream all;
        all << file.rdbuf();
        std::string statement;
        // The script is split at each ';'; a piece made only of spaces, CR and LF, such as the
        // text after the last ';', is skipped.
        while (std::getline(all, statement, ';'))
            if (statement.find_first_not_of(" \r\n") != std::string::npos) db_.Execute(statement);
    }

    std::string Run(const Statement& s)
    {
        // A fresh command per statement, so the rewrite flag and parameters of one statement never
        // carry into the next.
        TCommandBR command(db_, s.text);
        command.setFixAdoShape(s.fixAdoShape);
        // Assigning through the reference replaces the command's parameter list as a whole.
        command.Parameters() = s.parameters;
        RecordsetRef rs = VarToRecordsetRef(command.ExecuteToRecordset());
        return Rows(*rs, s.ordered);
    }

private:
    Connection db_;
};

TEST(DictionaryStatements, SameRowsOnSqliteAndPostgres)
{
    ASSERT_NE(std::getenv("KV_TEST_DATA"), nullptr);
    kv::testing::TempFolder folder;
    // SQLite always runs, on a file in a temporary folder.
    Dictionary lite(DatabaseType::SQLITE, "Data Source=" + (folder / "dic.db").string());
    auto* cluster = kv::testing::PgTestCluster::shared();
    std::unique_ptr<Dictionary> pg;
    // PostgreSQL takes part only when the shared cluster is available, each run on a newly created
    // database.
    if (cluster) pg = std::make_unique<Dictionary>(DatabaseType::PGSQL, cluster->connectionString(cluster->createDatabase()));

    std::map<std::string, std::string> results;
    // The SQLite text of each statement is kept by name; when PostgreSQL runs, its text must equal
    // the SQLite text exactly.
    for (const Statement& s : DictionaryStatements()) {
        std::string rows;
        // ASSERT_NO_THROW ends the test at the first statement that fails, naming it.
        ASSERT_NO_THROW(rows = lite.Run(s)) << s.name;
        results[s.name] = rows;
        if (pg) {
            std::string pgRows;
            ASSERT_NO_THROW(pgRows = pg->Run(s)) << s.name;
            EXPECT_EQ(pgRows, rows) << s.name;
        }
    }
    // A few results pinned: TOP 1, the "+" join of domain and user, the old outer join with its
    // null first, nulls first in ORDER BY, a chapter per parent row, ISNULL.
    EXPECT_EQ(results["access id"], "1|Acceso|\n");
    EXPECT_EQ(results["user companies"], "1|Norte|\n2|Sur|\n");
    EXPECT_EQ(results["password"], "c3|\n");
    // Only the start is pinned: the first row's IDVarMascara is null and its IDEmpresa is 2.
    EXPECT_EQ(results["company config"].substr(0, 7), "null|2|");
    EXPECT_EQ(results["count"], "1|\n");
    EXPECT_EQ(results["roles"], "1|Total|100|S|N|100|50|10|1|\n1|Total|101|S|N|100|50|10|1|\n"
                                "2|Parcial|100|N|S|10|5|1|1|\n3|Vacio|null|N|N|0|0|0|1|\n");
    // One parent row whose chapter holds two child rows; each child row ends with "\n" inside the
    // braces.
    EXPECT_EQ(results["system table"],
              "1|Clientes|T|Clientes|S|{1|1|Codigo|Código|E|S|1|10|0|0|S|null|\n2|1|Nombre|Nombre|E|S|0|40|0|0|N|null|\n}|\n");
    EXPECT_EQ(results["lookup fields"], "LKP|Clientes|2|{2|Codigo|Código|N|A|\n2|Nombre|Nom|S|A|\n}|\n");
    // The skip comes last so that the SQLite expectations above are still checked when PostgreSQL
    // is absent.
    if (!pg) GTEST_SKIP() << "PostgreSQL part skipped: " << kv::testing::PgTestCluster::skipReason();
}

} // namespace
} // namespace kv::ado
