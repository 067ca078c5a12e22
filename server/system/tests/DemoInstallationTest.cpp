// The demo installation (demo/dictionary) starts up and signs its users on.

#include "server/system/tests/SystemTestSupport.h"

#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/SeedSource.h"

namespace kv::system::testing {
namespace {

class DemoInstallation : public SystemTest {
protected:
    void Load(Connection& database) override
    {
        // Passwords are ciphered with the key read from PublicKeyFile(); the ClaveBD() check below
        // expects the clear "demo", so this key must match the one the started system deciphers
        // with.
        demo::BuildDictionary(database, demo::ParseSeed(demo::DemoSeedSource()), demo::CipherWithKey(PublicKeyFile()));
    }
};

TEST_P(DemoInstallation, StartsUpWithEveryModuleProcess)
{
    auto system = StartedSystem();
    TTD_Dictionary& d = system->TD_Dictionary();
    EXPECT_TRUE(system->ProcesosIniciados());
    EXPECT_EQ(system->SystemVersion(), "1.0.0");
    EXPECT_NE(d.TD_Domains().FindByName("central"), nullptr);
    EXPECT_NE(d.TD_GeneralAdmUsers().FindByName("ADMIN"), nullptr);
    EXPECT_GT(d.TD_Processes().Count(), 0u);
    // Every loaded process must carry a nonzero module number.
    for (const auto& process : d.TD_Processes()) EXPECT_NE(process->NumeroModulo, 0);
    EXPECT_EQ(d.TD_DllFiles().FindDllFile("Clientes", "K")->ProgId, "KvVentas.ClientesBusqueda");

    // Found earlier as "central" and here as "CENTRAL", so domain names compare ignoring case.
    TTD_Domain& central = *d.TD_Domains().FindByName("CENTRAL");
    TTD_Company* andes = central.TD_Companies().FindById(1);
    ASSERT_NE(andes, nullptr);
    EXPECT_EQ(andes->ClaveBD(), "demo");
    EXPECT_TRUE(andes->HasUser(central.TD_Users().FindByName("ana")->IdUser));
    const MergedRoles merged = central.TD_Roles().MergeRoles("Contador\nVendedor");
    EXPECT_FALSE(merged.TotalAccess);
    EXPECT_EQ(merged.CantRegistroBuscar, 500);

    TTD_Session& session = SignOn(*system, central.IdDominioCuenta, "ana", andes->NombreEmpresa, "CAJA-1");
    // Signed on from "CAJA-1" but looked up as "caja-1": the terminal name is matched ignoring
    // case.
    EXPECT_EQ(system->TD_Sessions().GetSessionByIds(session.TD_User()->IdUser, "caja-1", 1), &session);
}

KV_DICTIONARY_BACKENDS(DemoInstallation);

} // namespace
} // namespace kv::system::testing
