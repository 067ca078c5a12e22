// The demo companies get databases of their own where their dictionary rows point: the installation
// root replaces the seed's placeholder, and each SQLite company's file holds its branch row.

#include "demo/dictionary/CompanyDatabases.h"
#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/tests/DictionaryDatabase.h"

#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>

namespace kv::demo {
namespace {

// "NRO_SUCURS/SUCUR_CCEN" of every row of a company database's branch table.
std::string BranchRows(const std::filesystem::path& file)
{
    Connection c(DatabaseType::SQLITE, "Data Source=" + file.string());
    c.Open();
    auto rows = Command(c, "SELECT NRO_SUCURS, SUCUR_CCEN FROM CTA107").Execute();
    std::string text;
    for (; !rows->Eof(); rows->MoveNext())
        text += (text.empty() ? "" : " ") + std::to_string(rows->Value(0).toInt32()) + "/" +
                std::to_string(rows->Value(1).toInt32());
    return text;
}

class CompanyDatabases : public ::testing::Test {
protected:
    kv::testing::TempFolder folder;
    std::vector<SeedTable> seed = ParseSeed(DemoSeedSource());
};

TEST_F(CompanyDatabases, EveryDemoCompanyGetsItsFileWithItsBranchRow)
{
    ResolveInstallationRoot(seed, folder.path());
    const auto files = CreateCompanyDatabases(seed);
    const std::map<std::string, std::string> expected = {
        {"ANDES.sqlite", "1/1"}, {"PACIFICO.sqlite", "1/1"}, {"ANTIGUA.sqlite", "1/1"}, {"SUR.sqlite", "3/1"}};
    ASSERT_EQ(files.size(), expected.size());
    for (const auto& file : files) {
        EXPECT_EQ(file.parent_path(), folder.path() / "Empresas");
        ASSERT_TRUE(expected.contains(file.filename().string())) << file;
        EXPECT_EQ(BranchRows(file), expected.at(file.filename().string())) << file;
    }
    for (const SeedTable& table : seed)
        for (const auto& row : table.rows)
            for (const SeedValue& value : row)
                EXPECT_EQ(value.text.find(kRootPlaceholder), std::string::npos) << table.name;
}

// Preparing the demo again keeps what the companies' databases hold; a database without the
// branch table gets it.
TEST_F(CompanyDatabases, PreparingAgainKeepsTheCompaniesData)
{
    ResolveInstallationRoot(seed, folder.path());
    const auto files = CreateCompanyDatabases(seed);
    {
        Connection c(DatabaseType::SQLITE, "Data Source=" + files[0].string());
        c.Open();
        c.Execute("UPDATE CTA107 SET NRO_SUCURS = 7");
        c.Execute("CREATE TABLE Clientes (Id INTEGER)");
    }
    std::filesystem::remove(files[1]);
    {
        Connection c(DatabaseType::SQLITE, "Data Source=" + files[1].string());
        c.Open();
        c.Execute("CREATE TABLE Clientes (Id INTEGER)");
    }
    CreateCompanyDatabases(seed);
    EXPECT_EQ(BranchRows(files[0]), "7/1");
    EXPECT_EQ(BranchRows(files[1]), "1/1");
}

// Without a root the rows would point at no usable file: nothing is created. Companies on another
// database type are not the demo's to create.
TEST_F(CompanyDatabases, OnlySqliteCompaniesWithAFullPathAreCreated)
{
    EXPECT_THROW(CreateCompanyDatabases(seed), Exception);

    const auto company = [](std::string file, std::string type) {
        SeedTable table{"Empresa", {"IdEmpresa", "NombreEmpresa", "NombreBD", "TipoBD"}, {}};
        table.rows.push_back({{SeedValue::Kind::Text, "1"}, {SeedValue::Kind::Text, "X"},
                              {SeedValue::Kind::Text, std::move(file)}, {SeedValue::Kind::Text, std::move(type)}});
        return std::vector<SeedTable>{table};
    };
    EXPECT_THROW(CreateCompanyDatabases(company("Empresas/X.sqlite", "SQLITE")), Exception);
    EXPECT_TRUE(CreateCompanyDatabases(company("Ventas", "MSSQL")).empty());
    EXPECT_TRUE(CreateCompanyDatabases(company("", "PGSQL")).empty());
    EXPECT_FALSE(std::filesystem::exists("Empresas"));
}

// The program as the demo set-up calls it: the dictionary's rows point at the files it created.
TEST_F(CompanyDatabases, TheWrittenDictionaryPointsAtTheCreatedFiles)
{
    const auto dictionary = folder / "Dictionary" / "DEMO01-001.sqlite";
    const std::string command = std::string(KV_DEMO_DICTIONARY_PROGRAM) + " --key " +
                                (testing::demoKeys() / "dictionary-public.pem").string() + " --root " +
                                folder.path().string() + " " + dictionary.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Connection c(DatabaseType::SQLITE, "Data Source=" + dictionary.string());
    c.Open();
    auto rows = Command(c, "SELECT NombreBD FROM Empresa WHERE TipoBD = 'SQLITE'").Execute();
    int companies = 0;
    for (; !rows->Eof(); rows->MoveNext(), ++companies) {
        const std::filesystem::path file = rows->Value(0).toString();
        EXPECT_EQ(file.parent_path(), folder.path() / "Empresas");
        EXPECT_FALSE(BranchRows(file).empty()) << file;
    }
    EXPECT_EQ(companies, 4);
}

// The dictionary holds every account's password and the companies' databases their data: made by
// the program under a umask that would let everyone read, each file is owner-only, and so is each
// folder it made for them.
TEST_F(CompanyDatabases, TheDictionaryAndTheCompanyDatabasesAreOwnerOnlyWhateverTheUmask)
{
    const auto dictionary = folder / "Dictionary" / "DEMO01-001.sqlite";
    const std::string command = "umask 0 && " + std::string(KV_DEMO_DICTIONARY_PROGRAM) + " --key " +
                                (testing::demoKeys() / "dictionary-public.pem").string() + " --root " +
                                folder.path().string() + " " + dictionary.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto mode = [](const std::filesystem::path& path) {
        struct stat facts {};
        return ::stat(path.c_str(), &facts) == 0 ? facts.st_mode & 0777 : 0777;
    };
    std::vector<std::filesystem::path> companies;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "Empresas"))
        companies.push_back(entry.path());
    EXPECT_EQ(companies.size(), 4u);
    for (const auto& file : companies)
        EXPECT_EQ(mode(file), 0600u) << file;
    EXPECT_EQ(mode(dictionary), 0600u);
    EXPECT_EQ(mode(folder / "Dictionary"), 0700u);
    EXPECT_EQ(mode(folder / "Empresas"), 0700u);
}

} // namespace
} // namespace kv::demo
