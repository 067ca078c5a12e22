// Table and column titles read from a dictionary, with the name as a bound parameter.

#include "platform/except/DictionaryLabels.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class DictionaryLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        dictionary.Open("Data Source=" + (folder / "diccionario.sqlite").string());
        dictionary.Execute("CREATE TABLE Dataset (Dataset VARCHAR(60) COLLATE NOCASE, Titulo VARCHAR(100))");
        dictionary.Execute("CREATE TABLE Campo (Campo VARCHAR(60) COLLATE NOCASE, Titulo VARCHAR(100))");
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

TEST(DictionaryLabelNames, TakeThePartAfterTheLastPoint)
{
    EXPECT_EQ(UnqualifiedName("a.b.c"), "c");
    EXPECT_EQ(UnqualifiedName("c"), "c");
    EXPECT_EQ(UnqualifiedName("c."), "");
}

} // namespace
} // namespace kv
