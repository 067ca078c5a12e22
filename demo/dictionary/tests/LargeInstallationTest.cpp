/*
 * Tests the large-installation generator on SQLite and PostgreSQL, using the databases that
 * DictionaryDatabase provides. Each parameterised test builds the dictionary tables through
 * BuildDictionaryWith, loads an installation of a chosen size into them and checks the result with
 * SQL counts. A plain test checks that ResolveSize rejects impossible sizes and works out the
 * automatic ones.
 */
#include "demo/dictionary/LargeInstallation.h"
#include "demo/dictionary/tests/DictionaryDatabase.h"

#include "runtime/core/Exceptions.h"

namespace kv::demo {
namespace {

class LargeInstallation : public testing::DictionaryDatabase {
protected:
    // The cipher only prefixes "cifrado:", so no key files are needed; counts is filled inside the
    // callback and is returned once BuildDictionaryWith is done.
    LargeInstallationCounts generate(const LargeInstallationSize& size)
    {
        LargeInstallationCounts counts;
        BuildDictionaryWith(connection, [&](Connection& c) {
            counts = LoadLargeInstallation(c, size, [](std::string_view clear) { return "cifrado:" + std::string(clear); });
        });
        return counts;
    }
};

TEST_P(LargeInstallation, MakesTheAskedCounts)
{
    // Domains stay 0, so they are worked out automatically: 90 companies give the 4 domains
    // checked below. The three explicit modules account for roots 10001 to 10003, and the 4503
    // options include those roots.
    LargeInstallationSize size;
    size.users = 230;
    size.companies = 90;
    size.menuOptions = 4503;
    size.modules = 3;
    const LargeInstallationCounts counts = generate(size);

    EXPECT_EQ(count("SELECT * FROM Usuario"), 230);
    // With these sizes, 5 of the 230 users are general administrators with no domain.
    EXPECT_EQ(count("SELECT * FROM Usuario WHERE IdDominioCuenta IS NULL"), 5);
    EXPECT_EQ(count("SELECT * FROM Empresa"), 90);
    EXPECT_EQ(count("SELECT * FROM DominioCuenta"), 4);   // one for every 20 companies
    EXPECT_EQ(counts.domains, 4);
    EXPECT_EQ(count("SELECT * FROM OpcionMenu"), 4503);
    // There is one attribute-1 row for each option, which makes every option a process of its own.
    EXPECT_EQ(count("SELECT * FROM AtributoMenu WHERE IdAtributo = 1"), 4503);
    // The returned counts must match the rows actually written.
    EXPECT_EQ(count("SELECT * FROM Permiso"), static_cast<int>(counts.permissions));
    EXPECT_EQ(count("SELECT * FROM RolAtributo"), static_cast<int>(counts.roleAttributes));

    RecordsetRef modules = query("SELECT NumeroModulo FROM OpcionMenu WHERE IdOpcionMenuPadre IS NULL ORDER BY NumeroModulo");
    std::vector<int> numbers;
    for (modules->MoveFirst(); !modules->Eof(); modules->MoveNext())
        numbers.push_back(modules->Value(0).toInt32());
    EXPECT_EQ(numbers, (std::vector<int>{10001, 10002, 10003}));
}

// Every domain user has one to three companies of its own domain, each with a role of that domain;
// the domain limits say how many companies and users each domain has.
TEST_P(LargeInstallation, PermissionsStayInsideTheirDomain)
{
    LargeInstallationSize size;
    size.users = 120;
    size.companies = 45;
    size.menuOptions = 300;
    generate(size);
    EXPECT_EQ(count("SELECT * FROM Permiso P JOIN Usuario U ON (U.IdUsuario = P.IdUsuario) JOIN Empresa E ON "
                    "(E.IdEmpresa = P.IdEmpresa) JOIN Rol R ON (R.IdRol = P.IdRol) WHERE U.IdDominioCuenta <> "
                    "E.IdDominioCuenta OR R.IdDominioCuenta <> E.IdDominioCuenta"), 0);
    // No user has more than three permissions.
    EXPECT_EQ(count("SELECT IdUsuario FROM Permiso GROUP BY IdUsuario HAVING COUNT(*) > 3"), 0);
    EXPECT_EQ(count("SELECT * FROM Usuario U WHERE IdDominioCuenta IS NOT NULL AND NOT EXISTS "
                    "(SELECT 1 FROM Permiso P WHERE P.IdUsuario = U.IdUsuario)"), 0);
    // Each domain's stored CantEmpresas and CantUsuarios must equal the companies and users that
    // really point at it.
    EXPECT_EQ(count("SELECT * FROM DominioCuenta D WHERE CantEmpresas <> (SELECT COUNT(*) FROM Empresa E WHERE "
                    "E.IdDominioCuenta = D.IdDominioCuenta) OR CantUsuarios <> (SELECT COUNT(*) FROM Usuario U WHERE "
                    "U.IdDominioCuenta = D.IdDominioCuenta)"), 0);
    EXPECT_EQ(count("SELECT * FROM OpcionMenu O JOIN OpcionMenu P ON (P.IdOpcionMenu = O.IdOpcionMenuPadre) "
                    "WHERE O.NumeroModulo <> P.NumeroModulo OR O.Nivel <> P.Nivel + 1"), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, LargeInstallation, ::testing::Values(DatabaseType::SQLITE, DatabaseType::PGSQL),
                         testing::paramName);

TEST(LargeInstallationSize, RejectsSizesThatMakeNoInstallation)
{
    struct Case { int users, companies, options, modules; };
    // The cases are no users, no companies, 64001 options (beyond the 64000 process numbers), 5
    // options across 3 modules (fewer than two each) and a negative module count.
    for (auto c : std::vector<Case>{{0, 10, 100, 0}, {10, 0, 100, 0}, {10, 10, 64001, 0}, {10, 10, 5, 3}, {10, 10, 100, -1}}) {
        LargeInstallationSize size;
        size.users = c.users;
        size.companies = c.companies;
        size.menuOptions = c.options;
        size.modules = c.modules;
        EXPECT_THROW(ResolveSize(size), Exception) << c.users << " " << c.companies << " " << c.options << " " << c.modules;
    }
    LargeInstallationSize size;
    // The defaults resolve as 2000 companies / 20 = 100 domains and 40000 options / 2000 = 20
    // modules.
    const LargeInstallationSize resolved = ResolveSize(size);
    EXPECT_EQ(resolved.domains, 100);
    EXPECT_EQ(resolved.modules, 20);
}

} // namespace
} // namespace kv::demo
