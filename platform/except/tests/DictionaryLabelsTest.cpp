// Table and column titles read from a dictionary, with the name as a bound parameter.

#include "platform/except/DictionaryLabels.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "platform/sysinfo/tests/SysInfoTestSupport.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv {
namespace {

// Each test gets a fresh dictionary file holding a titled dataset, a name with a quote, a dataset
// whose title is NULL and one titled column.
class DictionaryLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        dictionary.Open("Data Source=" + (folder / "diccionario.sqlite").string());
        dictionary.Execute("CREATE TABLE Dataset (Dataset VARCHAR(60) COLLATE NOCASE, Titulo VARCHAR(100))");
        dictionary.Execute("CREATE TABLE Campo (Campo VARCHAR(60) COLLATE NOCASE, Titulo VARCHAR(100))");
        // The doubled quote stores the name O'Higgins.
        dictionary.Execute("INSERT INTO Dataset VALUES ('Paises', 'Países'), ('O''Higgins', 'Región'), ('SinTitulo', NULL)");
        dictionary.Execute("INSERT INTO Campo VALUES ('Codigo', 'Código')");
    }
    testing::TempFolder folder;
    Connection dictionary{DatabaseType::SQLITE};
};

TEST_F(DictionaryLabels, LookUpTheNameAfterTheLastPoint)
{
    struct Case {
        DictionaryLabelKind kind;
        const char* name;
        const char* title;
    };
    // The schema prefix is dropped and the case is ignored. The quoted name matches as a bound
    // value, and a NULL title or a missing row gives "". The injection-shaped text matches no row,
    // and "T." leaves an empty name.
    for (auto c : std::vector<Case>{{DictionaryLabelKind::Dataset, "dbo.Paises", "Países"},
                                    {DictionaryLabelKind::Dataset, "paises", "Países"},
                                    {DictionaryLabelKind::Dataset, "db.dbo.O'Higgins", "Región"},
                                    {DictionaryLabelKind::Dataset, "SinTitulo", ""},
                                    {DictionaryLabelKind::Dataset, "Nada", ""},
                                    {DictionaryLabelKind::Dataset, "x' OR '1'='1", ""},
                                    {DictionaryLabelKind::Field, "T.Codigo", "Código"},
                                    {DictionaryLabelKind::Field, "T.", ""}}) {
        EXPECT_EQ(ReadDictionaryLabel(dictionary, c.kind, c.name), c.title) << c.name;
    }
}

// The installation's own dictionary, found through the system-information records, is read only
// while it is the owner's alone: it holds every account's password.
class InstallationDictionaryLabels : public sysinfo::testing::SysInfoFixture {
protected:
    // The dictionary is built and closed before the records point at it, so the label source opens
    // it on its own.
    void SetUp() override
    {
        Connection dictionary(DatabaseType::SQLITE, "Data Source=" + file.string());
        dictionary.Open();
        dictionary.Execute("CREATE TABLE Dataset (Dataset VARCHAR(60) COLLATE NOCASE, Titulo VARCHAR(100))");
        dictionary.Execute("INSERT INTO Dataset VALUES ('Paises', 'Países')");
        dictionary.Close();
        // The installation record gives the dictionary's file and database type; the servers
        // record lists the key.
        source_.set("server " + key + " 0", "HlNumber=" + key + "\r\nDictionaryServer=<S>\r\nDictionaryName=<S>" +
                                               file.string() + "\r\nDictionaryTypeDB=<S>SQLITE\r\n");
        source_.set("servers 0", key + "\r\n");
    }

    const std::string key = "LABEL00001";
    const std::filesystem::path file = root() / "Diccionario.sqlite";
    sysinfo::testing::FakeSysInfoSource source_;
    sysinfo::ScopedSysInfoSource seam_{source_};
};

TEST_F(InstallationDictionaryLabels, ADictionaryOpenToOthersIsRefusedNamingIt)
{
    // The file as created can be read, so the first lookup returns the title.
    EXPECT_EQ(dictionaryLabelSource().Label(key, DictionaryLabelKind::Dataset, "dbo.Paises"), "Países");
    // Mode 0644 lets others read the file, so the next lookup must raise an Exception that names
    // the file only by its name.
    std::filesystem::permissions(file, std::filesystem::perms(0644));
    try {
        dictionaryLabelSource().Label(key, DictionaryLabelKind::Dataset, "dbo.Paises");
        // Reached only if the lookup returned instead of raising.
        ADD_FAILURE() << "a dictionary others may read was read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "El diccionario \"Diccionario.sqlite\" es accesible para otros usuarios (debe tener permisos 600)");
    }
}

TEST(DictionaryLabelNames, TakeThePartAfterTheLastPoint)
{
    // The part after the last point is kept. A name without a point is kept whole, and a trailing
    // point leaves nothing.
    EXPECT_EQ(UnqualifiedName("a.b.c"), "c");
    EXPECT_EQ(UnqualifiedName("c"), "c");
    EXPECT_EQ(UnqualifiedName("c."), "");
}

} // namespace
} // namespace kv
