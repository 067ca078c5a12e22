#include "runtime/ini/IniFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kv {
namespace {

// A file as people leave it: comments, blank lines, a header with a trailing comment, a header
// without "]", a garbage line, a duplicate section and a duplicate key, LF and CR LF mixed.
const std::string kDamaged =
    "; shared settings\r\n"
    "stray line before any section\r\n"
    "[GLOBAL] ; the defaults\r\n"
    "Debug_Activo = 1\r\n"
    "Archivo_Texto_Tamaño_Maximo=2048\r\n"
    "Archivo_Texto_Identacion=\" \"\n"
    "debug_activo=0\r\n"
    "[Broken header\r\n"
    "just some words\r\n"
    "\r\n"
    "[Quendal]\r\n"
    "Archivo_Texto_Nivel=$1F\r\n"
    "  [ global ]  \r\n"
    "Debug_Activo=7\r\n";

// Reads go to the first section of a name and the first line of a key, ignoring case, with blanks
// around names and values trimmed and quotes kept.
TEST(IniDocument, ReadsFirstOccurrenceIgnoringCase)
{
    IniDocument doc = IniDocument::parse(kDamaged);
    struct Case { const char* section; const char* key; std::optional<std::string> value; };
    const std::vector<Case> cases = {
        {"GLOBAL", "Debug_Activo", "1"},
        {"global", "DEBUG_ACTIVO", "1"},
        {" Global ", " debug_activo ", "1"},
        {"GLOBAL", "archivo_texto_tamaño_maximo", "2048"},
        {"GLOBAL", "Archivo_Texto_Identacion", "\" \""},
        {"GLOBAL", "[Broken header", std::nullopt},     // a line without "=" has no value
        {"GLOBAL", "just some words", std::nullopt},
        {"QUENDAL", "Archivo_Texto_Nivel", "$1F"},
        {"Quendal", "Debug_Activo", std::nullopt},       // the key is in the second GLOBAL only
        {"Missing", "Debug_Activo", std::nullopt},
        {"GLOBAL", "Missing", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.value(c.section, c.key), c.value) << c.section << " / " << c.key;
}

TEST(IniDocument, ListsSectionsAndKeysOnceInFileOrderKeepingCase)
{
    IniDocument doc = IniDocument::parse(kDamaged);
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"GLOBAL", "Quendal"}));
    EXPECT_EQ(doc.keys("global"), (std::vector<std::string>{"Debug_Activo", "Archivo_Texto_Tamaño_Maximo",
                                                            "Archivo_Texto_Identacion", "[Broken header",
                                                            "just some words"}));
    EXPECT_TRUE(doc.sectionExists("quendal"));
    EXPECT_FALSE(doc.sectionExists("Broken header"));
}

// Every entry line of the section in order, duplicates included; comments and blank lines are not
// entries; a line without "=" comes back as the line with an empty value.
TEST(IniDocument, SectionValuesAreTheEntryLines)
{
    IniDocument doc = IniDocument::parse("[S]\r\n; note\r\nA = 1\r\n\r\nbare\r\na=2\r\nB=\"x\"\r\n");
    using Values = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(doc.sectionValues("s"), (Values{{"A", "1"}, {"bare", ""}, {"a", "2"}, {"B", "\"x\""}}));
    EXPECT_TRUE(doc.sectionValues("missing").empty());
}

TEST(IniDocument, IntegersFollowStrToIntDef)
{
    IniDocument doc = IniDocument::parse("[S]\r\ndec=1024\r\nneg=-12\r\ndollar=$1F\r\nzerox=0x10\r\n"
                                         "word=abc\r\nmixed=12abc\r\nempty=\r\nbig=2147483648\r\n"
                                         "flag=0\r\n");
    struct Case { const char* key; int expected; };
    for (auto c : std::vector<Case>{{"dec", 1024}, {"neg", -12}, {"dollar", 31}, {"zerox", 16}, {"word", -7},
                                    {"mixed", -7}, {"empty", -7}, {"big", -7}, {"missing", -7}})
        EXPECT_EQ(doc.readInteger("S", c.key, -7), c.expected) << c.key;
    EXPECT_FALSE(doc.readBool("S", "flag", true));
    EXPECT_TRUE(doc.readBool("S", "dec", false));
    EXPECT_TRUE(doc.readBool("S", "word", true));
    EXPECT_EQ(doc.readString("S", "empty", "def"), "");   // present but empty is not missing
    EXPECT_EQ(doc.readString("S", "missing", "def"), "def");
}

TEST(IniDocument, ParseThenSerializeKeepsEveryLine)
{
    std::string expected = kDamaged;
    // The one change: every line now ends in CR LF.
    expected.replace(expected.find("\" \"\n"), 4, "\" \"\r\n");
    EXPECT_EQ(IniDocument::parse(kDamaged).serialize(), expected);
    EXPECT_EQ(IniDocument::parse("\xEF\xBB\xBF[A]\nk=v").serialize(), "[A]\r\nk=v\r\n");
    EXPECT_EQ(IniDocument::parse("").serialize(), "");
}

// A write changes the one line it is about; everything else, garbage included, stays as it was.
TEST(IniDocument, WritesChangeOnlyTheirLine)
{
    IniDocument doc = IniDocument::parse(kDamaged);
    doc.writeString("global", "DEBUG_ACTIVO", "0");               // first occurrence, spelling kept
    doc.writeString("Global", "Archivo_Texto_Nombre", "app.log");  // new key after the last filled line
    doc.writeString("Nueva", "Clave", "valor");                   // new section at the end
    std::string expected =
        "; shared settings\r\n"
        "stray line before any section\r\n"
        "[GLOBAL] ; the defaults\r\n"
        "Debug_Activo=0\r\n"
        "Archivo_Texto_Tamaño_Maximo=2048\r\n"
        "Archivo_Texto_Identacion=\" \"\r\n"
        "debug_activo=0\r\n"
        "[Broken header\r\n"
        "just some words\r\n"
        "Archivo_Texto_Nombre=app.log\r\n"
        "\r\n"
        "[Quendal]\r\n"
        "Archivo_Texto_Nivel=$1F\r\n"
        "  [ global ]  \r\n"
        "Debug_Activo=7\r\n"
        "\r\n"
        "[Nueva]\r\n"
        "Clave=valor\r\n";
    EXPECT_EQ(doc.serialize(), expected);
}

TEST(IniDocument, WrittenTextCannotAddLines)
{
    IniDocument doc;
    doc.writeString("S\r\n[X]", "k\n", "a\r\n[Injected]");
    doc.writeString("S  [X]", "n", std::string("x\0y", 3));
    const std::string expected = "[S  [X]]\r\nk=a  [Injected]\r\nn=x y\r\n";
    EXPECT_EQ(doc.serialize(), expected);
    IniDocument reread = IniDocument::parse(expected);
    EXPECT_EQ(reread.sections(), (std::vector<std::string>{"S  [X]"}));
    EXPECT_EQ(reread.value("S  [X]", "k"), "a  [Injected]");
}

TEST(IniDocument, DeleteKeyAndEraseSectionRemoveEveryOccurrence)
{
    IniDocument doc = IniDocument::parse(kDamaged);
    doc.deleteKey("GLOBAL", "debug_activo");
    EXPECT_FALSE(doc.valueExists("GLOBAL", "Debug_Activo"));
    EXPECT_TRUE(doc.valueExists("GLOBAL", "Archivo_Texto_Tamaño_Maximo"));

    doc.eraseSection("Global");
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"Quendal"}));
    EXPECT_EQ(doc.serialize(), "; shared settings\r\nstray line before any section\r\n"
                               "[Quendal]\r\nArchivo_Texto_Nivel=$1F\r\n");
}

} // namespace
} // namespace kv
