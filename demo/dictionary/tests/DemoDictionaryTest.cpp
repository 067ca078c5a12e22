#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/DictionaryFile.h"
#include "demo/dictionary/tests/DictionaryDatabase.h"
#include "server/schema/DictionarySchema.h"

#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <cstdlib>
#include <fstream>
#include <set>

namespace kv::demo {
namespace {

using testing::demoKeys;

class DemoDictionary : public testing::DictionaryDatabase {
protected:
    void SetUp() override
    {
        DictionaryDatabase::SetUp();
        if (IsSkipped())
            return;
        seed = ParseSeed(DemoSeedSource());
        BuildDictionary(connection, seed, CipherWithKey(demoKeys() / "dictionary-public.pem"));
    }

    std::vector<SeedTable> seed;
};

TEST_P(DemoDictionary, EveryTableHoldsTheRowsOfItsSource)
{
    for (const SeedTable& table : seed)
        EXPECT_EQ(count("SELECT * FROM " + table.name), static_cast<int>(table.rows.size())) << table.name;
    EXPECT_EQ(count("SELECT * FROM DominioCuenta"), 2);
    EXPECT_EQ(count("SELECT * FROM Usuario"), 5);
    EXPECT_EQ(count("SELECT * FROM Empresa"), 4);
}

// Passwords are stored enciphered with the dictionary key, each differently, and read back as
// "demo" with its private key; the network user has none.
TEST_P(DemoDictionary, GeneralAdministratorExistsAndPasswordsAreEnciphered)
{
    RecordsetRef admins = query("SELECT NombreUsuario, Clave FROM Usuario WHERE IdDominioCuenta IS NULL");
    ASSERT_EQ(admins->RecordCount(), 1);
    EXPECT_EQ(admins->Value("NombreUsuario"), Variant("ADMIN"));

    std::set<std::string> ciphers;
    RecordsetRef users = query("SELECT NombreUsuario, UsuarioDeRed, Clave FROM Usuario UNION ALL "
                               "SELECT NombreEmpresa, 'N', ClaveBD FROM Empresa");
    for (users->MoveFirst(); !users->Eof(); users->MoveNext()) {
        const Variant clave = users->Value("Clave");
        if (users->Value("UsuarioDeRed") == Variant("S")) {
            EXPECT_TRUE(clave.isNull());
            continue;
        }
        ASSERT_FALSE(clave.isNull()) << users->Value(0).toString();
        EXPECT_NE(clave.toString(), "demo");
        EXPECT_EQ(DecryptText(clave.toString(), demoKeys() / "dictionary-private.pem"), "demo");
        ciphers.insert(clave.toString());
    }
    EXPECT_EQ(ciphers.size(), 8u);   // 4 users and 4 companies, no two cipher texts alike
}

TEST_P(DemoDictionary, YesNoColumnsHoldOnlySOrN)
{
    for (const schema::TableDef& t : schema::DictionaryTables())
        for (const schema::ColumnDef& c : t.columns)
            if (c.kind == schema::ColumnKind::Flag) {
                const std::string name(c.name), table(t.name);
                EXPECT_EQ(count("SELECT " + name + " FROM " + table + " WHERE " + name + " IS NOT NULL AND " + name +
                                " NOT IN ('S', 'N')"), 0) << table << "." << name;
            }
}

// Modules are numbered from 10001, the administration module is 50; options sit one level below
// their parent in the parent's module, and each is a process with a number of its own.
TEST_P(DemoDictionary, MenuTreesHangTogether)
{
    RecordsetRef modules = query("SELECT NumeroModulo FROM OpcionMenu WHERE IdOpcionMenuPadre IS NULL ORDER BY NumeroModulo");
    std::vector<int> numbers;
    for (modules->MoveFirst(); !modules->Eof(); modules->MoveNext())
        numbers.push_back(modules->Value(0).toInt32());
    EXPECT_EQ(numbers, (std::vector<int>{50, 10001, 10002, 10003, 10010, 10024}));
    EXPECT_EQ(count("SELECT * FROM OpcionMenu WHERE IdOpcionMenuPadre IS NULL AND Nivel <> 0"), 0);
    EXPECT_EQ(count("SELECT * FROM OpcionMenu O JOIN OpcionMenu P ON (P.IdOpcionMenu = O.IdOpcionMenuPadre) "
                    "WHERE O.NumeroModulo <> P.NumeroModulo OR O.Nivel <> P.Nivel + 1"), 0);
    EXPECT_EQ(count("SELECT * FROM OpcionMenu O WHERE NOT EXISTS (SELECT 1 FROM AtributoMenu A WHERE "
                    "A.IdOpcionMenu = O.IdOpcionMenu AND A.IdAtributo = 1)"), 0);
    EXPECT_EQ(count("SELECT NumeroAtributo FROM AtributoMenu GROUP BY NumeroAtributo HAVING COUNT(*) > 1"), 0);
    EXPECT_EQ(count("SELECT * FROM AtributoMenu WHERE NumeroAtributo < 0 OR NumeroAtributo > 64999"), 0);
    // Leaves run a program; folders do not.
    EXPECT_EQ(count("SELECT * FROM OpcionMenu WHERE (EsUltimoNodo = 'S') <> (NombreExe IS NOT NULL)"), 0);
}

// A role without total access opens the roots and folders above every option it grants, so the
// menu readers can build its trees.
TEST_P(DemoDictionary, RolesReachTheirOptionsThroughTheirFolders)
{
    EXPECT_EQ(count("SELECT * FROM RolAtributo RA JOIN OpcionMenu O ON (O.IdOpcionMenu = RA.IdOpcionMenu) "
                    "WHERE RA.IdAtributo = 1 AND O.IdOpcionMenuPadre IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                    "RolAtributo P WHERE P.IdRol = RA.IdRol AND P.IdAtributo = 1 AND P.IdOpcionMenu = O.IdOpcionMenuPadre)"),
              0);
    EXPECT_EQ(count("SELECT * FROM Permiso P JOIN Usuario U ON (U.IdUsuario = P.IdUsuario) JOIN Empresa E ON "
                    "(E.IdEmpresa = P.IdEmpresa) JOIN Rol R ON (R.IdRol = P.IdRol) WHERE U.IdDominioCuenta <> "
                    "E.IdDominioCuenta OR R.IdDominioCuenta <> E.IdDominioCuenta"), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, DemoDictionary, ::testing::Values(DatabaseType::SQLITE, DatabaseType::PGSQL),
                         testing::paramName);

// The program as the demo set-up calls it: the file appears whole, and a failed run leaves the
// file that was there untouched and no temporary file behind.
class DemoDictionaryProgram : public ::testing::Test {
protected:
    int run(const std::string& arguments)
    {
        const std::string command = std::string(KV_DEMO_DICTIONARY_PROGRAM) + " " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }

    std::size_t entries()
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::recursive_directory_iterator(folder.path()))
            ++n;
        return n;
    }

    kv::testing::TempFolder folder;
};

TEST_F(DemoDictionaryProgram, WritesTheFileAtomically)
{
    const auto target = folder / "Dictionary" / "DEMO01-001.sqlite";
    const std::string key = "--key " + (demoKeys() / "dictionary-public.pem").string();
    ASSERT_EQ(run(key + " " + target.string()), 0);
    {
        Connection c(DatabaseType::SQLITE, "Data Source=" + target.string());
        c.Open();
        Command users(c, "SELECT * FROM Usuario");
        EXPECT_EQ(users.Execute()->RecordCount(), 5);
    }
    const auto size = std::filesystem::file_size(target);
    EXPECT_EQ(entries(), 2u);   // the folder and the file

    std::ofstream(folder / "broken.txt") << "[Usuario]\nIdUsuario | NombreUsuario | IdDominioCuenta\n1 | ana | 9\n";
    EXPECT_NE(run(key + " --seed " + (folder / "broken.txt").string() + " " + target.string()), 0);
    EXPECT_EQ(std::filesystem::file_size(target), size);
    EXPECT_EQ(entries(), 3u);   // and the broken source

    EXPECT_NE(run("--key " + (folder / "missing.pem").string() + " " + (folder / "other.sqlite").string()), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "other.sqlite"));
    EXPECT_EQ(run(""), 2 << 8);
}

} // namespace
} // namespace kv::demo
