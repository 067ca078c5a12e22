// Password guessing against the real kvtablerod, from other loopback addresses than the user's:
// the guessers are held back, the user never is.

#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/crypto/EncryptText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kv::tablero::testing {
namespace {

// LoginApertura of `user` sent from the loopback address `source`, on a connection of its own;
// answers the raw HTTP answer.
std::string LoginFrom(int port, const char* source, std::string_view user, std::string_view password)
{
    return LoginWithPassword(port, user, password, "c1", source);
}

// ana signed on from 127.0.0.1 before; then guessers at other addresses send a wrong password
// between each of her sign-ons. Every one of hers is accepted; past the free failures the guessers'
// tries are refused unchecked, her right password too when it comes from a guesser's address.
TEST(TableroGuessing, GuessersElsewhereNeverLockTheUserOut)
{
    TableroProcess service{SampleData(), {"--guess-limit", "3", "--guess-backoff", "60000"}};
    const std::string right = EncryptText("secreto", TestKeys().publicKey);
    const std::string wrong = EncryptText("mala", TestKeys().publicKey);
    const std::string first = LoginFrom(service.port(), "127.0.0.1", "ana", right);
    ASSERT_NE(first.find("HTTP/1.1 200"), std::string::npos) << first;
    for (int i = 0; i < 8; ++i) {
        const std::string guesser = "127.0.0." + std::to_string(i + 2);
        EXPECT_EQ(FaultString(LoginFrom(service.port(), guesser.c_str(), "ana", wrong)), "Usuario o contraseña no válidos");
        const std::string own = LoginFrom(service.port(), "127.0.0.1", "ana", right);
        EXPECT_NE(own.find("HTTP/1.1 200"), std::string::npos) << "sign-on " << i << ": " << own;
    }
    EXPECT_EQ(FaultString(LoginFrom(service.port(), "127.0.0.20", "ana", right)), "Usuario o contraseña no válidos");
}

} // namespace
} // namespace kv::tablero::testing
