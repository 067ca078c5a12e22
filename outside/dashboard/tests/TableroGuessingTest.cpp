// Password guessing against the real kvtablerod, started afresh, by another local account: the
// guesser is held back, whatever loopback addresses it binds; the user, signing on from addresses of
// its own choosing, never is.

#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/crypto/EncryptText.h"
#include "runtime/os/testing/ActingAccount.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <string_view>

namespace kv::tablero::testing {
namespace {

// LoginApertura of `user` sent from the loopback address `source`, on a connection of its own;
// answers the raw HTTP answer.
std::string LoginFrom(int port, const std::string& source, std::string_view user, std::string_view password)
{
    return LoginWithPassword(port, user, password, "c1", source.c_str());
}

// The same, on a connection the other account (nobody) makes.
std::string GuessFrom(int port, const std::string& source, std::string_view user, std::string_view password)
{
    os::testing::ThreadActsAs nobody;
    return LoginFrom(port, source, user, password);
}

// Right after the start, nobody sends ana's name with a wrong password from a new loopback address
// between each of her sign-ons, 127.0.0.1 among them. Every one of hers is accepted; past the free
// failures nobody's tries are refused unchecked, her right password too, from any address.
TEST(TableroGuessing, AnotherAccountGuessingNeverLocksTheUserOut)
{
    if (::geteuid() != 0) GTEST_SKIP() << "playing another local account needs root";
    TableroProcess service{SampleData(), {"--guess-limit", "3", "--guess-backoff", "60000"}};
    const std::string right = EncryptText("secreto", TestKeys().publicKey);
    const std::string wrong = EncryptText("mala", TestKeys().publicKey);
    for (int i = 0; i < 12; ++i) {
        const std::string guesser = i % 3 == 0 ? "127.0.0.1" : "127.0.0." + std::to_string(i + 2);
        EXPECT_EQ(FaultString(GuessFrom(service.port(), guesser, "ana", wrong)), "Usuario o contraseña no válidos") << i;
        const std::string own = LoginFrom(service.port(), i % 2 ? "127.0.0.1" : guesser, "ana", right);
        EXPECT_NE(own.find("HTTP/1.1 200"), std::string::npos) << "sign-on " << i << ": " << own;
    }
    for (const std::string address : {"127.0.0.1", "127.0.0.99", "127.201.3.4"})
        EXPECT_EQ(FaultString(GuessFrom(service.port(), address, "ana", right)), "Usuario o contraseña no válidos")
            << address;
}

} // namespace
} // namespace kv::tablero::testing
