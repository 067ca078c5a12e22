#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/NetworkUser.h"
#include "demo/dictionary/tests/DictionaryDatabase.h"

#include "runtime/core/Exceptions.h"

#include <algorithm>

namespace kv::demo {
namespace {

using testing::demoKeys;

class NetworkUser : public testing::DictionaryDatabase {};

// The added user takes the next id, is a network user of CENTRAL with no password and the
// accountant's role at Distribuidora Pacífico; the rows pass the dictionary's own constraints.
TEST_P(NetworkUser, IsANetworkUserOfCentralWithTheAccountantsRole)
{
    if (IsSkipped()) return;
    std::vector<SeedTable> seed = ParseSeed(DemoSeedSource());
    AddNetworkUser(seed, "operador");
    BuildDictionary(connection, seed, CipherWithKey(demoKeys() / "dictionary-public.pem"));

    RecordsetRef user = query("SELECT u.IdUsuario, u.UsuarioDeRed, u.Clave, d.NombreDominioCuenta, e.NombreEmpresa, "
                              "r.NombreRol FROM Usuario u JOIN DominioCuenta d ON d.IdDominioCuenta = u.IdDominioCuenta "
                              "JOIN Permiso p ON p.IdUsuario = u.IdUsuario JOIN Empresa e ON e.IdEmpresa = p.IdEmpresa "
                              "JOIN Rol r ON r.IdRol = p.IdRol WHERE u.NombreUsuario = 'operador'");
    ASSERT_EQ(user->RecordCount(), 1);
    EXPECT_EQ(user->Value("IdUsuario").toInt32(), 6);
    EXPECT_EQ(VarToStr(user->Value("UsuarioDeRed")), "S");
    EXPECT_TRUE(user->Value("Clave").isNull());
    EXPECT_EQ(VarToStr(user->Value("NombreDominioCuenta")), "CENTRAL");
    EXPECT_EQ(VarToStr(user->Value("NombreEmpresa")), "Distribuidora Pacífico S.A.");
    EXPECT_EQ(VarToStr(user->Value("NombreRol")), "Contador");
}

INSTANTIATE_TEST_SUITE_P(Databases, NetworkUser, ::testing::Values(DatabaseType::SQLITE, DatabaseType::PGSQL),
                         testing::paramName);

// An account the seed already names (ignoring case) or an empty one is refused, the seed untouched.
TEST(NetworkUserNames, TakenOrEmptyAccountsAreRefused)
{
    for (const char* account : {"ANA", "jmunoz", "", "  "}) {
        std::vector<SeedTable> seed = ParseSeed(DemoSeedSource());
        EXPECT_THROW(AddNetworkUser(seed, account), Exception) << "'" << account << "'";
        const auto users = std::find_if(seed.begin(), seed.end(), [](const SeedTable& t) { return t.name == "Usuario"; });
        EXPECT_EQ(users->rows.size(), 5u) << account;
    }
}

} // namespace
} // namespace kv::demo
