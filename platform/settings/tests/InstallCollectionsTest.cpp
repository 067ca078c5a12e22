// The four roots of the settings tree: which installations they list, the objects they make, and
// their answers for unknown installations.

#include "platform/settings/TKvRegistry.h"
#include "platform/settings/tests/SettingsFixture.h"
#include "runtime/core/Exceptions.h"

namespace kv::settingstest {
namespace {

// Each test gets its own registry, so its collections read the subkeys as that test set them up
// before first use.
class InstallCollections : public SettingsFixture {
protected:
    TKvRegistry registry_;
};

TEST_F(InstallCollections, NamesAreTheSubkeysReadOnceAndSortedIgnoringCase)
{
    for (const char* name : {"beta", "ALFA", "Gamma"})
        created(Hive::LocalMachine, std::string(TalvoRoot) + name);
    THKEY_Installs_LM_Talvo& machine = registry_.LocalMachineTalvo();
    // The order ignoring case puts ALFA before beta before Gamma; a case-sensitive order would put
    // Gamma before beta.
    EXPECT_EQ(machine.Names(), (std::vector<std::string>{"ALFA", "beta", "Gamma"}));

    created(Hive::LocalMachine, std::string(TalvoRoot) + "Delta");
    EXPECT_EQ(machine.Names().size(), 3u) << "a key made after the collection is not seen";
    // A second request returns the same collection rather than rereading the hive.
    EXPECT_EQ(&machine, &registry_.LocalMachineTalvo());
}

TEST_F(InstallCollections, MachinePlatformKeyIsFoundIgnoringCaseAndUnknownOneIsAnError)
{
    created(Hive::LocalMachine, std::string(TalvoRoot) + "DEMO01");
    THKEY_Installs_LM_Talvo& machine = registry_.LocalMachineTalvo();
    THKEY_TalvoConfig* demo = machine.GetInstall("demo01");
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo, machine.GetInstall("DEMO01")) << "one object per installation";
    // The object keeps the spelling stored in the hive, not the one asked for.
    EXPECT_EQ(demo->Key(), "DEMO01");
    EXPECT_EQ(demo->KeyPath(), "\\Software\\Kovex\\Talvo\\DEMO01\\");
    try {
        machine.GetInstall("OTRA");
        FAIL() << "no error for an unknown installation";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Llave OTRA no encontrada");
    }
}

TEST_F(InstallCollections, UserPlatformKeyOfANewInstallationIsCreated)
{
    THKEY_Installs_CU_Talvo& user = registry_.CurrentUserTalvo();
    // Only a backslash is refused, so a slash is part of the installation name; the unknown name
    // is added and its key created.
    THKEY_Talvo_User* fresh = user.GetInstall("NUEVA/001");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(RegistryKey::keyExists(Hive::CurrentUser, std::string(TalvoRoot) + "NUEVA/001\\Dominios"));
    // The added entry shows in Names, although the subkeys were read when the collection was made.
    EXPECT_EQ(user.Names(), std::vector<std::string>{"NUEVA/001"});
    EXPECT_TRUE(fresh->Domains().empty());
    // An empty name would be the root itself and is refused before the lock is taken.
    EXPECT_EQ(user.GetInstall(""), nullptr);
    EXPECT_EQ(user.GetInstall("A\\B"), nullptr) << "a deeper key is no installation";
}

TEST_F(InstallCollections, UserDomainsAreOrderedByValueName)
{
    const std::string domains = std::string(TalvoRoot) + "DEMO01\\Dominios";
    writeText(Hive::CurrentUser, domains, "b", "SEGUNDO");
    writeText(Hive::CurrentUser, domains, "C", "TERCERO");
    writeText(Hive::CurrentUser, domains, "a", "PRIMERO");
    // The number value is not a domain. The texts come back ordered by their value names ignoring
    // case (a, b, C), not by their data.
    writeNumber(Hive::CurrentUser, domains, "N", 5);
    THKEY_Talvo_User* demo = registry_.CurrentUserTalvo().GetInstall("DEMO01");
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->Domains(), (std::vector<std::string>{"PRIMERO", "SEGUNDO", "TERCERO"}));
}

TEST_F(InstallCollections, ErpKeysAnswerNoneForUnknownInstallations)
{
    created(Hive::LocalMachine, std::string(BrumoRoot) + "EMPRESA");
    created(Hive::CurrentUser, std::string(BrumoRoot) + "EMPRESA");
    EXPECT_EQ(registry_.LocalMachineBrumo().GetInstall("OTRA"), nullptr);
    EXPECT_EQ(registry_.CurrentUserBrumo().GetInstall("OTRA"), nullptr);
    // The ERP collections neither add nor create unknown installations.
    EXPECT_FALSE(RegistryKey::keyExists(Hive::LocalMachine, std::string(BrumoRoot) + "OTRA"));
    // Lookup ignores case here too.
    ASSERT_NE(registry_.LocalMachineBrumo().GetInstall("empresa"), nullptr);
    THKEY_CustomInstall* user = registry_.CurrentUserBrumo().GetInstall("EMPRESA");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->KeyPath(), "\\Software\\Kovex\\Brumo2000\\Llaves\\EMPRESA\\");
}

// A listed installation whose key another program removed since the collection was made.
TEST_F(InstallCollections, ListedInstallationWhoseKeyIsGoneAnswersNone)
{
    created(Hive::LocalMachine, std::string(BrumoRoot) + "EMPRESA");
    THKEY_Installs_LM_Brumo& machine = registry_.LocalMachineBrumo();
    ASSERT_TRUE(RegistryKey::deleteKey(Hive::LocalMachine, std::string(BrumoRoot) + "EMPRESA"));
    // The entry is still listed, but its key no longer opens, so install returns nullptr instead
    // of making an object.
    EXPECT_EQ(machine.GetInstall("EMPRESA"), nullptr);
}

TEST_F(InstallCollections, KeyNamesOfAnInstallationAreItsSubkeys)
{
    created(Hive::LocalMachine, std::string(TalvoRoot) + "DEMO01\\Client");
    created(Hive::LocalMachine, std::string(TalvoRoot) + "DEMO01\\Extra");
    THKEY_TalvoConfig* demo = registry_.LocalMachineTalvo().GetInstall("DEMO01");
    ASSERT_NE(demo, nullptr);
    // Both deeper keys made under DEMO01 are listed by name, in this order.
    EXPECT_EQ(demo->GetKeyNames(), (std::vector<std::string>{"Client", "Extra"}));
}

} // namespace
} // namespace kv::settingstest
