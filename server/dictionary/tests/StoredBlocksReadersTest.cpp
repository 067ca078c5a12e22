// No cipher text the dictionary stores is a password, whoever's row it comes from: another user's
// Clave, a company's ClaveBD or the dictionary's own connection password, all of the same clear
// text as the user's, are refused at sign-on and as the old password of a change. The stored blocks
// are read with the dictionary and read again with it, and a block once stored stays refused.

#include "server/dictionary/tests/DictionaryTestSupport.h"

#include "server/dictionary/InstallationCipherBlocks.h"

#include "platform/crypto/EncryptText.h"
#include "platform/crypto/StoredCipherLedger.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "runtime/data/connection/Command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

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
    std::string ClaveOf(int user)
    {
        Command stored(Database(), "Select Clave From Usuario Where IdUsuario = " + std::to_string(user));
        return VarToStr(stored.Execute()->Value(0));
    }
    std::string AnasClave() { return ClaveOf(1); }
    static std::filesystem::path LedgerFile()
    {
        return StoredCipherLedger::BesideKey(sysinfo::LoadSysInfoSettings().dictionaryKeyFile);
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

// A changed password is stored at once, enciphered afresh: another user cannot sign on with what is
// stored, and what the changer sent is not it (the changer may sign on with its own text again). A
// row written behind the readers' back counts once the dictionary is read again.
TEST_P(StoredBlocksReaders, StoredBlocksFollowChangesAndReadings)
{
    ASSERT_TRUE(SignsOnAsAna(Enciphered("clave-ana")));   // the stored blocks are read by now
    const std::string sent = Enciphered("clave-ana");
    Variant value;
    Module()->ChangePassword(3, Enciphered("raíz"), sent, value);
    ASSERT_EQ(Failure(value), nullptr);
    const std::string stored = ClaveOf(3);
    EXPECT_FALSE(SharesCipherBlock(stored, sent)) << "the bytes sent were stored";
    EXPECT_FALSE(SignsOnAsAna(stored));
    EXPECT_TRUE(Module()->ValidateUserPassWordEx(3, sent)) << "the changer's own text is refused";

    const std::string written = Enciphered("clave-ana");
    Store("Update Empresa Set ClaveBD = ? Where IdEmpresa = 1", written);
    Module()->ReadStoredCipherBlocks();
    EXPECT_FALSE(SignsOnAsAna(written));
    EXPECT_TRUE(SignsOnAsAna(Enciphered("clave-ana")));
}

// ana changes her password (to the same clear text, the worst case); her Clave from before stays
// refused after the dictionary is read again and in a process that starts afresh, which finds it in
// the owner-only file beside the key.
TEST_P(StoredBlocksReaders, AReplacedClaveStaysRefused)
{
    const std::string old = AnasClave();
    Module()->ReadStoredCipherBlocks();
    Variant value;
    Module()->ChangePassword(1, Enciphered("clave-ana"), Enciphered("clave-ana"), value);
    ASSERT_EQ(Failure(value), nullptr);
    ASSERT_NE(AnasClave(), old);
    EXPECT_FALSE(SignsOnAsAna(old)) << "after the change";
    Module()->ReadStoredCipherBlocks();
    EXPECT_FALSE(SignsOnAsAna(old)) << "after the dictionary is read again";

    StoredCipherLedger restarted(LedgerFile());
    EXPECT_TRUE(restarted.CarriedBy(old)) << "in a new process";
    EXPECT_TRUE(restarted.CarriedBy(AnasClave()));
    struct stat info {};
    ASSERT_EQ(::stat(LedgerFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(SignsOnAsAna(Enciphered("clave-ana")));
}

// A stored password that cannot be kept for good (the file beside the key is full) is not stored:
// the old password stays. A damaged file lets no sign-on through.
TEST_P(StoredBlocksReaders, AFullOrDamagedLedgerStopsAChangeOrASignOn)
{
    Module()->ReadStoredCipherBlocks();
    const std::string before = AnasClave();
    const auto full = static_cast<off_t>(8 + StoredCipherLedger::MaxBlocks * 16);
    ASSERT_EQ(::truncate(LedgerFile().c_str(), full), 0);   // zero digests after the header
    Variant value;
    Module()->ChangePassword(1, Enciphered("clave-ana"), Enciphered("nueva"), value);
    EXPECT_NE(Failure(value), nullptr);
    EXPECT_EQ(AnasClave(), before);
    EXPECT_TRUE(SignsOnAsAna(Enciphered("clave-ana")));

    std::ofstream(LedgerFile(), std::ios::app | std::ios::binary) << "xyz";
    bool valid = true;
    Module()->ValidateUserPassWord("kovex\\ana", Enciphered("clave-ana"), valid, value);
    EXPECT_FALSE(valid);
    EXPECT_NE(Failure(value), nullptr);
}

// A reading adds to what was kept: a password changed before or during it is not forgotten, and an
// installation counts as read only once its dictionary was.
TEST_P(StoredBlocksReaders, AReadingForgetsNothingAdded)
{
    const std::string read = Enciphered("uno"), added = Enciphered("dos");
    InstallationCipherBlocks& kept = InstallationCipherBlocks::OfProcess();
    const std::string installation = key_ + "-otra";
    EXPECT_EQ(kept.CarriedBy(installation, read), std::nullopt) << "nothing read yet";
    kept.Add(added);
    kept.Read(installation, {read});
    EXPECT_EQ(kept.CarriedBy(installation, read), true);
    kept.Read(installation, {});
    EXPECT_EQ(kept.CarriedBy(installation, added), true);
    EXPECT_EQ(kept.CarriedBy(installation, Enciphered("uno")), false);
}

KV_DICTIONARY_BACKENDS(StoredBlocksReaders);

} // namespace
} // namespace kv::dictionary::testing
