// A start-up reads the companies and the roles in shapes of its own (passwords still enciphered,
// one row a role) and runs its reads at once; the dictionary it loads is the one the plain readers,
// run one after the other, load: every collection, field and link the same.

#include "server/system/tests/DictionaryText.h"
#include "server/system/tests/SystemTestSupport.h"

#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/LargeInstallation.h"
#include "demo/dictionary/SeedSource.h"

namespace kv::system::testing {
namespace {

class LoadedBothWays : public SystemTest {
protected:
    void ExpectTheSameDictionary()
    {
        TTD_Dictionary reference;
        dictionary::TTalvo_DictionaryMtsR module(key_);
        LoadThroughTheReaders(reference, module);
        const std::string expected = DictionaryText(reference);
        auto system = StartedSystem();
        EXPECT_EQ(DictionaryText(system->TD_Dictionary()), expected);
        // The comparison covers what matters: roles with and without process numbers, and users
        // listed in companies.
        EXPECT_NE(expected.find("|T "), std::string::npos);
        EXPECT_NE(expected.find("|T|"), std::string::npos);
        EXPECT_NE(expected.find("|users "), std::string::npos);
    }
};

class TestInstallation : public LoadedBothWays {};

class DemoInstallationBothWays : public LoadedBothWays {
protected:
    void Load(Connection& database) override
    {
        demo::BuildDictionary(database, demo::ParseSeed(demo::DemoSeedSource()), demo::CipherWithKey(PublicKeyFile()));
    }
};

// Small enough for the test's time, large enough for several domains and modules.
class GeneratedInstallation : public LoadedBothWays {
protected:
    void Load(Connection& database) override
    {
        demo::LargeInstallationSize size;
        size.users = 300;
        size.companies = 60;
        size.menuOptions = 1200;
        size.modules = 3;
        demo::BuildDictionaryWith(database, [&](Connection& c) {
            demo::LoadLargeInstallation(c, size, demo::CipherWithKey(PublicKeyFile()));
        });
    }
};

TEST_P(TestInstallation, LoadsTheSameDictionary) { ExpectTheSameDictionary(); }
TEST_P(DemoInstallationBothWays, LoadsTheSameDictionary) { ExpectTheSameDictionary(); }
TEST_P(GeneratedInstallation, LoadsTheSameDictionary) { ExpectTheSameDictionary(); }

KV_DICTIONARY_BACKENDS(TestInstallation);
KV_DICTIONARY_BACKENDS(DemoInstallationBothWays);
KV_DICTIONARY_BACKENDS(GeneratedInstallation);

} // namespace
} // namespace kv::system::testing
