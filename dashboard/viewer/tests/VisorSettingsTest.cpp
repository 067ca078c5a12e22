// "DefConIM.ini": keys, defaults, and a file that cannot be read.

#include "dashboard/viewer/VisorSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kv::dashboard::testing {
namespace {

namespace fs = std::filesystem;

// Checks VisorSettings against a DefConIM.ini that SettingsFile writes into a temporary folder,
// which it creates and then removes when it goes. Each test builds one VisorSettings and rewrites
// the file between checks. The expected values therefore show that each query reads the file as it
// is at that moment. Cases cover defaults for empty, zero, negative and non-numeric values, the
// company's hidden-indicator sections, a path that cannot be read, and writing the font size.
struct SettingsFile {
    SettingsFile() { fs::create_directories(folder); }
    ~SettingsFile() { fs::remove_all(folder); }
    void write(const std::string& content) const { std::ofstream(file, std::ios::binary) << content; }
    // The process id in the folder name keeps test processes running at the same time apart.
    fs::path folder = fs::temp_directory_path() / ("visor-settings-" + std::to_string(::getpid()));
    fs::path file = folder / "DefConIM.ini";
};

TEST(VisorSettings, KeysAndTheirDefaults)
{
    struct Case { const char* content; int refresh; int font; bool onlyActive; const char* templateFile; };
    const std::vector<Case> cases = {
        {"", 10, 10, true, ""},
        {"[CONFIGURACIONVISORMENU]\r\nTIEMPOREFRESH=3\r\nARCHIVOPLANTILLA=C:\\Plantillas\\Mia.htm\r\n"
         "MUESTRASOLOEMPRESAACTIVA=N\r\n[VISORMENU]\r\nTAMALETRA=14\r\n", 3, 14, false, "C:/Plantillas/Mia.htm"},
        {"[CONFIGURACIONVISORMENU]\r\nTIEMPOREFRESH=0\r\nMUESTRASOLOEMPRESAACTIVA=n\r\n[VISORMENU]\r\nTAMALETRA=0\r\n", 10, 10, true, ""},
        {"[CONFIGURACIONVISORMENU]\r\nTIEMPOREFRESH=diez\r\n[VISORMENU]\r\nTAMALETRA=grande\r\n", 10, 10, true, ""},
        // a negative interval would fetch at every idle moment
        {"[CONFIGURACIONVISORMENU]\r\nTIEMPOREFRESH=-5\r\n[VISORMENU]\r\nTAMALETRA=-2\r\n", 10, 10, true, ""},
    };
    SettingsFile f;
    const VisorSettings settings(f.file);
    for (const Case& c : cases) {
        f.write(c.content);
        EXPECT_EQ(settings.refreshMinutes(), c.refresh) << c.content;
        EXPECT_EQ(settings.fontSize(), c.font) << c.content;
        EXPECT_EQ(settings.onlyActiveCompany(), c.onlyActive) << c.content;
        EXPECT_EQ(settings.templateFile(), c.templateFile) << c.content;
    }
}

TEST(VisorSettings, HiddenIndicatorsComeFromTheCompanysSection)
{
    SettingsFile f;
    const VisorSettings settings(f.file);
    // Company "acmé" is looked up as section ACMÉ, so the upper-casing reaches non-ASCII letters.
    f.write("[INDICADORESFILTRADOS_ACMÉ]\r\nCount=2\r\n0=Ventas\\Diario\\IND1\r\n1=Ventas\\Diario\\IND2\r\n"
            "[INDICADORESFILTRADOS_]\r\nCount=1\r\n0=Todo\\Panel\\X\r\n");
    EXPECT_EQ(settings.hiddenIndicators("acmé"), (std::vector<std::string>{"Ventas\\Diario\\IND1", "Ventas\\Diario\\IND2"}));
    // With only-active off, the section with the empty suffix applies whatever the company.
    f.write("[CONFIGURACIONVISORMENU]\r\nMUESTRASOLOEMPRESAACTIVA=N\r\n[INDICADORESFILTRADOS_]\r\nCount=1\r\n0=Todo\\Panel\\X\r\n");
    EXPECT_EQ(settings.hiddenIndicators("acmé"), (std::vector<std::string>{"Todo\\Panel\\X"}));
    // A count beyond the section's lines is cut to them: no two thousand million reads.
    f.write("[INDICADORESFILTRADOS_ACME]\r\nCount=2000000000\r\n0=A\\B\\C\r\n");
    // The section has two lines, Count and 0, so the count is cut to two entries.
    EXPECT_EQ(settings.hiddenIndicators("acme").size(), 2u);
}

TEST(VisorSettings, AFileThatCannotBeReadGivesTheDefaults)
{
    SettingsFile f;
    // A folder at the file's path makes every read fail.
    fs::create_directories(f.file);   // a folder where the file should be
    const VisorSettings settings(f.file);
    EXPECT_EQ(settings.refreshMinutes(), 10);
    EXPECT_EQ(settings.fontSize(), 10);
    EXPECT_TRUE(settings.onlyActiveCompany());
    EXPECT_TRUE(settings.hiddenIndicators("acme").empty());
    settings.writeFontSize(12);   // fails quietly
    EXPECT_TRUE(fs::is_directory(f.file));
}

TEST(VisorSettings, TheFontSizeIsWrittenToItsKey)
{
    SettingsFile f;
    f.write("[CONFIGURACIONVISORMENU]\r\nTIEMPOREFRESH=3\r\n");
    const VisorSettings settings(f.file);
    // Writing the font size leaves the other keys in the file as they were.
    settings.writeFontSize(12);
    EXPECT_EQ(settings.fontSize(), 12);
    EXPECT_EQ(settings.refreshMinutes(), 3);
}

} // namespace
} // namespace kv::dashboard::testing
