// A name that is no user's costs what a user's does: its password is put through the same key
// derivation, so the time of a refusal does not tell which names are users.

#include "outside/dashboard/TableroData.h"
#include "outside/dashboard/TableroService.h"
#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/crypto/EncryptText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace kv::tablero::testing {
namespace {

TEST(TableroUnknownName, AnUnknownNameTakesTheKeyDerivationAsAUserDoes)
{
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "tableros.xml";
    std::ofstream(file, std::ios::binary) << SampleData();
    TableroService service(LoadTableroData(file), TestKeys().privateKey);
    auto derivationsOfASignOn = [&](std::string_view user, std::string_view password) {
        const std::uint64_t before = PasswordDerivations();
        const std::string parameters = "<Llave>INST-1</Llave><Usuario>" + std::string(user) + "</Usuario><Password>" +
                                       EncryptText(password, TestKeys().publicKey) + "</Password>";
        const HttpAnswer answer =
            service.Handle(SoapAction("Login", "LoginApertura"), SoapEnvelope("LoginApertura", parameters), "10.0.0.1");
        EXPECT_EQ(answer.status, 500) << user;
        return PasswordDerivations() - before;
    };
    EXPECT_EQ(derivationsOfASignOn("ana", "mala"), 1u);
    EXPECT_EQ(derivationsOfASignOn("nadie", "mala"), 1u);
    EXPECT_EQ(derivationsOfASignOn("nadie", "secreto"), 1u) << "the unknown name's stand-in matched";
}

// The stand-in costs as much as the costliest user: as many iterations, never none.
TEST(TableroUnknownName, TheStandInCostsAsMuchAsTheCostliestUser)
{
    const Usuario cheap = MakeUsuario("a", "x", 10), dear = MakeUsuario("b", "x", 2000);
    EXPECT_EQ(UnknownUser({cheap, dear}).iterations, 2000u);
    EXPECT_GT(UnknownUser({}).iterations, 0u);
    EXPECT_FALSE(CheckPassword(UnknownUser({cheap}), "x"));
    EXPECT_FALSE(CheckPassword(UnknownUser({cheap}), ""));
}

} // namespace
} // namespace kv::tablero::testing
