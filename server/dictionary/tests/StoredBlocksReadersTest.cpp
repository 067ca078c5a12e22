// No cipher text the dictionary stores is a password, whoever's row it comes from: another user's
// Clave, a company's ClaveBD or the dictionary's own connection password, all of the same clear
// text as the user's, are refused at sign-on and as the old password of a change. The stored blocks
// are read with the dictionary and read again with it.

#include "server/dictionary/tests/DictionaryTestSupport.h"

#include "server/dictionary/InstallationCipherBlocks.h"

#include "runtime/data/connection/Command.h"

namespace kv::dictionary::testing {
namespace {

class StoredBlocksReaders : public DictionaryTest {
protected:
    // Stores `cipher` in place of a row's secret, behind the readers' back.
    void Store(const char* statement, const std::string& cipher)
    {
        const Variant parameters[] = {Variant(cipher)};
        Database().Execute(statement, parameters);
    }
    std::string AnasClave()
    {
        Command stored(Database(), "Select Clave From Usuario Where IdUsuario = 1");
        return VarToStr(stored.Execute()->Value(0));
    }
    // Whether ana signs on with `password`, checked by both readers (they must agree).
    bool SignsOnAsAna(const std::string& password)
    {
        bool valid = false;
        Variant value;
        Module()->ValidateUserPassWord("kovex\\ana", password, valid, value);
        EXPECT_EQ(Failure(value), nullptr);
        EXPECT_EQ(Module()->ValidateUserPassWordEx(1, password), valid);
        return valid;
    }
};

TEST_P(StoredBlocksReaders, OtherRowsStoredTextsOfTheSamePasswordAreRefused)
{
    struct Case { const char* what; std::string cipher; };
    const std::vector<Case> cases{{"another user's Clave", Enciphered("clave-ana")},
                                  {"a general administrator's Clave", Enciphered("clave-ana")},
                                  {"a company's ClaveBD", Enciphered("clave-ana")},
                                  {"the dictionary's connection password", Enciphered("clave-ana")}};
    Store("Update Usuario Set Clave = ? Where IdUsuario = 2", cases[0].cipher);
    Store("Update Usuario Set Clave = ? Where IdUsuario = 3", cases[1].cipher);
    Store("Update Empresa Set ClaveBD = ? Where IdEmpresa = 1", cases[2].cipher);
    SetConnectionStream(cases[3].cipher);
    const std::string before = AnasClave();
    for (const Case& c : cases) {
        EXPECT_FALSE(SignsOnAsAna(c.cipher)) << c.what;
        // One block of it among fresh ones is as much a copy.
        EXPECT_FALSE(SignsOnAsAna(Enciphered("x") + "." + c.cipher)) << c.what;
        Variant value;
        Module()->ChangePassword(1, c.cipher, Enciphered("robada"), value);
        ASSERT_NE(Failure(value), nullptr) << c.what;
        EXPECT_EQ(Failure(value)->ErrorCode, 1006) << c.what;
        EXPECT_EQ(AnasClave(), before) << c.what;
    }
    EXPECT_TRUE(SignsOnAsAna(Enciphered("clave-ana")));
}

// A changed password is stored at once: another user cannot sign on with it. A row written behind
// the readers' back counts once the dictionary is read again.
TEST_P(StoredBlocksReaders, StoredBlocksFollowChangesAndReadings)
{
    ASSERT_TRUE(SignsOnAsAna(Enciphered("clave-ana")));   // the stored blocks are read by now
    const std::string changed = Enciphered("clave-ana");
    Variant value;
    Module()->ChangePassword(3, Enciphered("raíz"), changed, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_FALSE(SignsOnAsAna(changed));

    const std::string written = Enciphered("clave-ana");
    Store("Update Empresa Set ClaveBD = ? Where IdEmpresa = 1", written);
    Module()->ReadStoredCipherBlocks();
    EXPECT_FALSE(SignsOnAsAna(written));
    EXPECT_TRUE(SignsOnAsAna(Enciphered("clave-ana")));
}

KV_DICTIONARY_BACKENDS(StoredBlocksReaders);

// A password changed while the dictionary is being read is not lost when the reading is kept.
TEST(InstallationCipherBlocks, AnAdditionDuringAReadingIsKept)
{
    const std::string read = "dW5v", added = "ZG9z";   // any base64 block will do
    InstallationCipherBlocks kept;
    EXPECT_EQ(kept.CarriedBy("INST/1", read), std::nullopt) << "nothing read yet";

    const std::uint64_t before = kept.Additions("inst/1");
    kept.Add("Inst/1", added);
    StoredCipherBlocks reading;
    reading.Add(read);
    kept.Replace("INST/1", reading, before);
    EXPECT_EQ(kept.CarriedBy("inst/1", read), true);
    EXPECT_EQ(kept.CarriedBy("inst/1", added), true);

    // A reading with no addition since it began replaces what was kept.
    kept.Replace("inst/1", StoredCipherBlocks{}, kept.Additions("inst/1"));
    EXPECT_EQ(kept.CarriedBy("inst/1", added), false);
}

} // namespace
} // namespace kv::dictionary::testing
