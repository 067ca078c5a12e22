// The indexed values of an installation's keys: names, defaults written back when absent, the
// values that follow UniqueConnection, folders, and silence on registry failures.

#include "platform/settings/TKvRegistry.h"
#include "platform/settings/tests/SettingsFixture.h"
#include "runtime/core/Exceptions.h"

#include <filesystem>

namespace kv::settingstest {
namespace {

const std::string Demo = std::string(TalvoRoot) + "DEMO01";

class InstallValues : public SettingsFixture {
protected:
    // Both values are written before demo() first asks for the collection, so DEMO01 is among the
    // names it reads.
    void SetUp() override
    {
        writeText(Hive::LocalMachine, Demo, "DataCompName", "Datos.Servidor");
        writeText(Hive::LocalMachine, Demo, "SystemDir", "/opt/kovex/demo01");
    }
    // No check is made: DEMO01 is listed and opens, so GetInstall gives an object.
    THKEY_TalvoConfig& demo() { return *registry_.LocalMachineTalvo().GetInstall("DEMO01"); }
    TKvRegistry registry_;
};

// Each value of a fresh installation as the platform reads it, and what the hive holds afterwards
// (only the defaults of absent values are written back).
TEST_F(InstallValues, PlatformValuesAnswerTheirDefaultsAndWriteThemBack)
{
    using Stored = std::optional<std::string>;
    // stored is what the hive holds after all reads; nullopt means the value is still absent.
    struct Case { int index; const char* name; std::string answer; Stored stored; };
    const std::vector<Case> cases = {
        {0, "DataCompName", "Datos.Servidor", "Datos.Servidor"},
        {3, "DataCompList", "Datos.Servidor", "Datos.Servidor"},
        {5, "LookUpCompName", "Datos.Servidor", std::nullopt},   // UniqueConnection (absent) reads as true
        {8, "LookUpCompList", "Datos.Servidor", std::nullopt},
        {9, "ReportCompName", "Datos.Servidor", std::nullopt},
        {12, "ReportCompList", "Datos.Servidor", std::nullopt},
        {13, "ServerName", "Vostrel.TalvoSession", "Vostrel.TalvoSession"},
        {14, "ServerGUID", "{6C7C52C4-623D-11D3-8D8C-00002161471E}", "{6C7C52C4-623D-11D3-8D8C-00002161471E}"},
        {15, "SystemDir", "/opt/kovex/demo01/", "/opt/kovex/demo01"},
        {16, "WorkingDir", "/opt/kovex/demo01/Wrk/", "/opt/kovex/demo01/Wrk/"},
        {17, "Description", "Brumo Talvo", "Brumo Talvo"},
        {19, "AdminApp", "", std::nullopt},
        {22, "SystemVersion", "", std::nullopt},
        {24, "SystemType", "", std::nullopt},
        {25, "CountryCode", "", std::nullopt},
        {26, "Category", "", std::nullopt},
        {4, "", "", std::nullopt},   // a flag's index reads as no text
        {1, "", "", std::nullopt},   // an index the table does not list
    };
    // All reads run before any check of the hive, because reading an absent text with a default
    // writes that default back.
    for (const Case& c : cases)
        EXPECT_EQ(demo().Values(c.index), c.answer) << "index " << c.index;
    for (const Case& c : cases) {
        // The last two cases have an empty name and no stored value to check.
        if (*c.name) {
            EXPECT_EQ(text(Hive::LocalMachine, Demo, c.name), c.stored) << c.name;
        }
    }
}

TEST_F(InstallValues, FlagsAnswerTheirDefaultsAndWriteThemBack)
{
    struct Case { int index; const char* name; bool answer; };
    for (const Case& c : std::vector<Case>{{4, "UniqueConnection", true},
                                           {18, "StartUpLaunch", false},
                                           {21, "CompressedComm", false},
                                           {23, "AdminExist", false},
                                           {30, "BrumoIniFromFile", false}}) {
        EXPECT_EQ(demo().Flags(c.index), c.answer) << c.name;
        // An absent flag is written back as the number 1 or 0.
        EXPECT_EQ(number(Hive::LocalMachine, Demo, c.name), c.answer ? 1u : 0u) << c.name;
    }
    EXPECT_FALSE(demo().Flags(13)) << "a text's index reads as no flag";
    EXPECT_FALSE(demo().Flags(2)) << "an index no table lists";
}

TEST_F(InstallValues, FirstReadOfLookUpCompNameWritesUniqueConnectionAndAnswersDataCompName)
{
    // Index 5 first reads flag 4, which is absent, so it is written as 1 and reads true. The
    // answer is therefore DataCompName's, and LookUpCompName is left unwritten.
    EXPECT_EQ(demo().Values(5), "Datos.Servidor");
    EXPECT_EQ(number(Hive::LocalMachine, Demo, "UniqueConnection"), 1u);
    EXPECT_FALSE(exists(Hive::LocalMachine, Demo, "LookUpCompName"));
}

TEST_F(InstallValues, WithoutUniqueConnectionTheOwnValuesAreReadWithTheSharedOnesAsDefaults)
{
    // With the flag at 0, each shared value reads its own name. ReportCompName is present;
    // LookUpCompName is absent, takes DataCompName's value as its default, and that default is
    // written back.
    writeNumber(Hive::LocalMachine, Demo, "UniqueConnection", 0);
    writeText(Hive::LocalMachine, Demo, "ReportCompName", "Informes.Servidor");
    EXPECT_EQ(demo().Values(9), "Informes.Servidor");
    EXPECT_EQ(demo().Values(5), "Datos.Servidor");
    EXPECT_EQ(text(Hive::LocalMachine, Demo, "LookUpCompName"), "Datos.Servidor");
}

TEST_F(InstallValues, PresentButEmptyValueReadsAsTheDefaultAndStaysEmpty)
{
    // The read answers the default, but the empty value present in the hive is not replaced.
    writeText(Hive::LocalMachine, Demo, "ServerName", "");
    EXPECT_EQ(demo().Values(13), "Vostrel.TalvoSession");
    EXPECT_EQ(text(Hive::LocalMachine, Demo, "ServerName"), "");
}

TEST_F(InstallValues, ValueOfAnotherKindReadsAsTheDefaultAndIsKept)
{
    // Values of the wrong type read as the defaults and are left as stored.
    writeNumber(Hive::LocalMachine, Demo, "ServerName", 7);
    writeText(Hive::LocalMachine, Demo, "StartUpLaunch", "1");
    EXPECT_EQ(demo().Values(13), "Vostrel.TalvoSession");
    EXPECT_FALSE(demo().Flags(18));
    EXPECT_EQ(number(Hive::LocalMachine, Demo, "ServerName"), 7u);
    EXPECT_EQ(text(Hive::LocalMachine, Demo, "StartUpLaunch"), "1");
}

// Without a system folder there is no working folder to derive: "/Wrk/" would sit at the root of
// the file system.
TEST_F(InstallValues, WorkingDirWithoutSystemDirStaysEmpty)
{
    // BARE exists only through its Description value, so SystemDir is absent. asFolder keeps the
    // empty text, and defaultOf adds no suffix to an empty base. WorkingDir is therefore empty
    // and, with an empty default, not written.
    writeText(Hive::LocalMachine, std::string(TalvoRoot) + "BARE", "Description", "x");
    THKEY_TalvoConfig& bare = *registry_.LocalMachineTalvo().GetInstall("BARE");
    EXPECT_EQ(bare.Values(15), "");
    EXPECT_EQ(bare.Values(16), "");
    EXPECT_FALSE(exists(Hive::LocalMachine, std::string(TalvoRoot) + "BARE", "WorkingDir"));
}

TEST_F(InstallValues, ErpValuesHaveNoDefaultsAndFoldersEndWithTheSeparator)
{
    const std::string erp = std::string(BrumoRoot) + "DEMO01";
    writeText(Hive::LocalMachine, erp, "ConfigDir", "/srv/erp/config");
    writeText(Hive::LocalMachine, erp, "ServersystemDir", "/srv/erp/");
    writeText(Hive::LocalMachine, erp, "TipoSistema", "SQLITE");
    // Found ignoring case, though written as DEMO01.
    THKEY_BrumoConfig& key = *registry_.LocalMachineBrumo().GetInstall("demo01");
    EXPECT_EQ(key.Values(7), "/srv/erp/config/");
    // A folder already ending in "/" gets no second one.
    EXPECT_EQ(key.Values(20), "/srv/erp/");
    EXPECT_EQ(key.Values(24), "SQLITE");
    EXPECT_EQ(key.Values(23), "");
    // Index 11 is absent from the ERP table.
    EXPECT_EQ(key.Values(11), "");
    // The three values written above are all the key holds after the reads.
    EXPECT_EQ(RegistryKey::open(Hive::LocalMachine, erp, RegistryKey::Mode::Read)->valueNames().size(), 3u)
        << "nothing is written back";
}

TEST_F(InstallValues, ClientSubkeyIsReadWithThePlatformTableAndMissingOneIsAnError)
{
    try {
        // Client() throws while the Client subkey does not exist, and the message gives its full
        // path.
        demo().Client();
        FAIL() << "no error for a missing Client subkey";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Llave \\Software\\Kovex\\Talvo\\DEMO01\\Client no encontrada");
    }
    writeText(Hive::LocalMachine, Demo + "\\Client", "DataCompName", "Datos.Cliente");
    THKEY_TalvoConfig_Client& client = demo().Client();
    // A second call returns the same object.
    EXPECT_EQ(&client, &demo().Client());
    EXPECT_EQ(client.KeyPath(), "\\Software\\Kovex\\Talvo\\DEMO01\\Client\\");
    // Index 12 is ReportCompList. With UniqueConnection absent and so true, it answers
    // DataCompList (3), which is absent and defaults to DataCompName (0), "Datos.Cliente".
    EXPECT_EQ(client.Values(12), "Datos.Cliente");
    EXPECT_EQ(client.Values(13), "Vostrel.TalvoSession");
    EXPECT_EQ(text(Hive::LocalMachine, Demo + "\\Client", "ServerName"), "Vostrel.TalvoSession");
    // Defaults are written into the Client subkey, not into the installation's own key.
    EXPECT_FALSE(exists(Hive::LocalMachine, Demo, "ServerName"));
}

TEST_F(InstallValues, ReadWithDefaultOnAMissingKeyCreatesTheKeyButReadBoolDoesNot)
{
    TCustomHKEY key(Hive::CurrentUser, "\\Software\\Kovex\\Nueva\\");
    // ReadBool on a missing key answers the default without creating the key; ReadString with a
    // non-empty default creates the key and writes the value.
    EXPECT_TRUE(key.ReadBool("Activa", true));
    EXPECT_FALSE(RegistryKey::keyExists(Hive::CurrentUser, "\\Software\\Kovex\\Nueva"));
    EXPECT_EQ(key.ReadString("Nombre", "valor"), "valor");
    EXPECT_EQ(text(Hive::CurrentUser, "\\Software\\Kovex\\Nueva", "Nombre"), "valor");
    key.WriteBool("Activa", false);
    EXPECT_FALSE(key.ReadBool("Activa", true));
    // An empty default is not written.
    EXPECT_EQ(key.ReadString("Vacio", ""), "");
    EXPECT_FALSE(exists(Hive::CurrentUser, "\\Software\\Kovex\\Nueva", "Vacio"));
}

TEST_F(InstallValues, EmptyRootPathIsRejected)
{
    try {
        // An empty root path makes the constructor throw.
        TCustomHKEY key(Hive::LocalMachine, "");
        FAIL() << "no error for an empty root";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Root inválido");
    }
}

// A hive that cannot be read or written: reads answer their defaults in silence, a write says so.
TEST_F(InstallValues, UnusableHiveGivesDefaultsAndAFailedWriteIsAnError)
{
    THKEY_TalvoConfig& key = demo();
    const std::filesystem::path hive = hivePath(Hive::LocalMachine);
    // Putting a directory where hivePath points leaves a hive that can be neither read nor
    // written; the key object was made beforehand, while the hive was usable.
    std::filesystem::remove(hive);
    std::filesystem::create_directory(hive);
    EXPECT_EQ(key.Values(13), "Vostrel.TalvoSession");
    EXPECT_TRUE(key.Flags(4));
    EXPECT_EQ(key.GetKeyNames(), std::vector<std::string>());
    // Writes throw ERegistryException, unlike reads.
    EXPECT_THROW(key.WriteBool("AdminExist", true), ERegistryException);
}

} // namespace
} // namespace kv::settingstest
