// Signing on: a user's roles and companies, password checks and changes, and the labels the
// exception driver asks for. Passwords travel enciphered; what counts is their clear text.

#include "server/dictionary/tests/DictionaryTestSupport.h"

#include "platform/except/ETalvo.h"
#include "platform/crypto/EncryptText.h"
#include "platform/sysinfo/TSPStringConnection.h"
#include "runtime/data/connection/Command.h"

#include <ctime>

namespace kv::dictionary::testing {
namespace {

class SignOnReaders : public DictionaryTest {};

// The same cipher text in another base64 spelling: the unused low bits of the last block's last
// character before its "==" padding are set, which changes no byte it stands for.
std::string Respelled(std::string cipher)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    EXPECT_TRUE(cipher.ends_with("==")) << "a 2048-bit key's block ends in two padding characters";
    char& last = cipher[cipher.size() - 3];
    last = alphabet[alphabet.find(last) ^ 1];
    return cipher;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST_P(SignOnReaders, RolesOfAUserInACompany)
{
    struct Case { std::int32_t user; std::int32_t company; const char* roles; };
    for (const Case& c : std::vector<Case>{{1, 2, "Total,"}, {2, 1, "Parcial,Vacio,"}, {3, 1, ""}}) {
        Variant data, value;
        Module()->GetRolesByUserIdCompanyId(c.user, c.company, data, value);
        ASSERT_EQ(Failure(value), nullptr);
        VarToRecordsetRef(data)->setSort("NombreRol");
        EXPECT_EQ(ColumnText(data, "NombreRol"), c.roles) << c.user << "/" << c.company;
    }
}

// The domain user is split at its first backslash and both parts are bound: a quote in a name is
// found like any other character, and case does not matter.
TEST_P(SignOnReaders, CompaniesOfADomainUser)
{
    struct Case { const char* user; const char* companies; };
    for (const Case& c : std::vector<Case>{{"kovex\\ana", "Norte,Sur,"},
                                           {"KOVEX\\ANA", "Norte,Sur,"},
                                           {"kovex\\o'brien", "Norte,"},
                                           {"otro\\ana", ""},
                                           {"ana", ""},
                                           {"kovex\\ana' or '1'='1", ""}}) {
        Variant data, value;
        Module()->GetUserCompanies(c.user, data, value);
        ASSERT_EQ(Failure(value), nullptr) << c.user;
        EXPECT_EQ(FieldNames(data), "IdEmpresa,NombreEmpresa");
        EXPECT_EQ(ColumnText(data, "NombreEmpresa"), c.companies) << c.user;
    }
}

TEST_P(SignOnReaders, PasswordsCompareInClearText)
{
    struct Case { const char* user; std::string password; bool valid; };
    for (const Case& c : std::vector<Case>{
             {"kovex\\ana", Enciphered("clave-ana"), true},
             {"  kovex\\ana \t", Enciphered("clave-ana"), true},
             {"kovex\\ana", Enciphered("Clave-ana"), false},
             {"kovex\\o'brien", Enciphered("trébol"), true},
             {"admin", Enciphered("raíz"), true},          // a general administrator, by the bare name
             {"kovex\\bea", "", true},                     // no stored password, none given
             {"kovex\\bea", Enciphered("x"), false},
             {"kovex\\ana", "", false},
         }) {
        bool valid = !c.valid;
        Variant value;
        Module()->ValidateUserPassWord(c.user, c.password, valid, value);
        ASSERT_EQ(Failure(value), nullptr) << c.user;
        EXPECT_EQ(valid, c.valid) << c.user;
    }
}

// The bytes the dictionary keeps are no password: a copy of them, or of any of their blocks (in any
// base64 spelling), is refused without deciphering, while the password itself, enciphered afresh,
// still signs on.
TEST_P(SignOnReaders, TheStoredCipherTextIsNoPassword)
{
    Command stored(Database(), "Select Clave From Usuario Where IdUsuario = 1");
    const std::string kept = VarToStr(stored.Execute()->Value(0));
    ASSERT_FALSE(kept.empty());
    struct Case { const char* what; std::string password; bool valid; };
    for (const Case& c : std::vector<Case>{
             {"the stored bytes", kept, false},
             {"another spelling of them", Respelled(kept), false},
             {"the password enciphered afresh", Enciphered("clave-ana"), true},
         }) {
        bool valid = !c.valid;
        Variant value;
        Module()->ValidateUserPassWord("kovex\\ana", c.password, valid, value);
        ASSERT_EQ(Failure(value), nullptr) << c.what;
        EXPECT_EQ(valid, c.valid) << c.what;
        EXPECT_EQ(Module()->ValidateUserPassWordEx(1, c.password), c.valid) << c.what;
    }
    Variant value;
    Module()->ChangePassword(1, kept, Enciphered("robada"), value);
    ASSERT_NE(Failure(value), nullptr);
    EXPECT_EQ(Failure(value)->ErrorCode, 1006);
}

// Each block of a password costs a private-key operation: a password of more blocks than the longest
// password needs is refused before any is deciphered, even when it would match. The longest password
// (in four-byte characters) still signs on, and a new password must fit too.
TEST_P(SignOnReaders, PasswordsOfTooManyBlocksAreRefusedUnread)
{
    std::string longest;
    for (std::size_t i = 0; i < MaxPasswordLength; ++i) longest += "\xF0\x9F\x94\x91";   // U+1F511
    const std::string longestCipher = Enciphered(longest);
    ASSERT_LE(CipherBlockCount(longestCipher), MaxPasswordCipherBlocks);
    Variant value;
    Module()->ChangePassword(1, Enciphered("clave-ana"), longestCipher, value);
    ASSERT_EQ(Failure(value), nullptr);
    EXPECT_TRUE(Module()->ValidateUserPassWordEx(1, Enciphered(longest)));

    // The right old password does not let a new one of too many blocks in: refused with the
    // reason, the stored password as it was.
    const auto storedClave = [&] {
        Command stored(Database(), "Select Clave From Usuario Where IdUsuario = 1");
        return VarToStr(stored.Execute()->Value(0));
    };
    const std::string keptClave = storedClave();
    const std::string overCap = Enciphered(longest + std::string(SmallestKeyBlockBytes * 2, 'x'));
    ASSERT_GT(CipherBlockCount(overCap), MaxPasswordCipherBlocks);
    Module()->ChangePassword(1, Enciphered(longest), overCap, value);
    ASSERT_NE(Failure(value), nullptr);
    EXPECT_EQ(Failure(value)->NativeMessage, "La nueva contraseña cifrada tiene más bloques de los admitidos");
    EXPECT_EQ(storedClave(), keptClave);

    // Stored behind the change's back, a password one block too long no longer matches itself.
    const std::string tooLong = longest + std::string(SmallestKeyBlockBytes * 2, 'x');
    const Variant parameters[] = {Variant(Enciphered(tooLong))};
    Database().Execute("Update Usuario set Clave = ? Where IdUsuario = 1", parameters);
    ASSERT_GT(CipherBlockCount(Enciphered(tooLong)), MaxPasswordCipherBlocks);
    EXPECT_FALSE(Module()->ValidateUserPassWordEx(1, Enciphered(tooLong)));

    // One block repeated thousands of times is refused at once.
    const std::string block = Enciphered("x");
    std::string flood = block;
    for (int i = 1; i < 3000; ++i) flood += "." + block;
    const double before = ThreadCpuSeconds();
    bool valid = true;
    Module()->ValidateUserPassWord("kovex\\ana", flood, valid, value);
    EXPECT_FALSE(valid);
    EXPECT_LT(ThreadCpuSeconds() - before, 0.5);

    Module()->ChangePassword(1, Enciphered(tooLong), flood, value);
    ASSERT_NE(Failure(value), nullptr);
    Command stored(Database(), "Select Clave From Usuario Where IdUsuario = 1");
    EXPECT_NE(VarToStr(stored.Execute()->Value(0)), flood);
}

TEST_P(SignOnReaders, UnknownUserIsError1005)
{
    for (const char* user : {"kovex\\nadie", "kovex\\admin", "otro\\ana", "nadie"}) {
        bool valid = true;
        Variant value;
        Module()->ValidateUserPassWord(user, Enciphered("raíz"), valid, value);
        auto failure = Failure(value);
        ASSERT_NE(failure, nullptr) << user;
        EXPECT_EQ(failure->ErrorCode, 1005);
        EXPECT_EQ(failure->Component, "Talvo_DictionaryMtsR");
        EXPECT_EQ(failure->Method, "validateUserPassword");
        EXPECT_FALSE(valid);
    }
    auto module = Module();
    EXPECT_THROW(module->ValidateUserPassWordEx(99, ""), ETalvo);
    EXPECT_TRUE(module->ValidateUserPassWordEx(1, Enciphered("clave-ana")));
}

TEST_P(SignOnReaders, ChangePasswordStoresTheNewOneWhenTheOldMatches)
{
    auto module = Module();
    const std::string next = Enciphered("nueva");
    Variant value;
    module->ChangePassword(1, Enciphered("clave-ana"), next, value);
    ASSERT_EQ(Failure(value), nullptr);
    Command stored(Database(), "Select Clave From Usuario Where IdUsuario = 1");
    // Stored enciphered afresh: the same password, never the bytes sent.
    const std::string kept = VarToStr(stored.Execute()->Value(0));
    EXPECT_FALSE(SharesCipherBlock(kept, next));
    EXPECT_EQ(sysinfo::TSPStringConnection::DecryptConnectionStream(kept), "nueva");
    EXPECT_TRUE(module->ValidateUserPassWordEx(1, Enciphered("nueva")));
    EXPECT_FALSE(module->ValidateUserPassWordEx(1, Enciphered("clave-ana")));
}

// A wrong old password changes nothing and says so.
TEST_P(SignOnReaders, ChangePasswordWithAWrongOldPasswordFails)
{
    Command stored(Database(), "Select Clave From Usuario Where IdUsuario = 1");
    const std::string before = VarToStr(stored.Execute()->Value(0));
    Variant value;
    Module()->ChangePassword(1, Enciphered("otra"), Enciphered("nueva"), value);
    auto failure = Failure(value);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->ErrorCode, 1006);
    EXPECT_EQ(failure->Method, "ChangePassword");
    EXPECT_EQ(VarToStr(stored.Execute()->Value(0)), before);

    Module()->ChangePassword(99, "", Enciphered("nueva"), value);
    failure = Failure(value);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->ErrorCode, 1005);
    EXPECT_EQ(failure->Method, "ValidateUserPassWordEx");
}

TEST_P(SignOnReaders, LabelsOfColumnsAndTables)
{
    struct Case { bool field; const char* name; const char* label; };
    for (const Case& c : std::vector<Case>{
             {true, "dbo.Clientes.Codigo", "Código"},
             {true, "Codigo", "Código"},
             {true, "Clientes.", ""},        // ends in a point: an empty name
             {true, "Observacion", ""},      // a null title
             {true, "x.O'Brien", ""},
             {false, "dbo.Pedidos", "Pedidos de venta"},
             {false, "PEDIDOS", "Pedidos de venta"},
             {false, "Facturas", ""},
         }) {
        std::string label = "?";
        Variant value;
        auto module = Module();
        if (c.field)
            module->GetFieldsLabel("u", "c", "t", c.name, label, value);
        else
            module->GetDatasetLabel("u", "c", "t", c.name, label, value);
        ASSERT_EQ(Failure(value), nullptr) << c.name;
        EXPECT_EQ(label, c.label) << c.name;
    }
}

KV_DICTIONARY_BACKENDS(SignOnReaders);

} // namespace
} // namespace kv::dictionary::testing
