/*
 * Tests that a TSPDictionary fills the shared "Dictionary_<key>" group from a fake server record,
 * that connection strings come out right for each database type, that the first stored value is
 * kept, that GetStrConnection retries through the fixture's sleeper, and that a private key
 * readable by others is refused. Each test installs FakeSysInfoSource through ScopedSysInfoSource,
 * so loads are answered from texts the test sets and every request is recorded. The sleeper
 * records pauses instead of waiting. Keys come from uniqueKey because the groups outlive each
 * test.
 */
#include "platform/sysinfo/TSPStringConnection.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "platform/sysinfo/tests/SysInfoTestSupport.h"

#include "platform/crypto/EncryptText.h"
#include "platform/db/HexText.h"
#include "runtime/core/Exceptions.h"

#include <atomic>

namespace kv::sysinfo {
namespace {

using namespace std::chrono_literals;
using testing::FakeSysInfoSource;

// Keys are unique per test: the shared-property groups live as long as the test process.
std::string uniqueKey()
{
    // A counter shared by every test gives "TEST1/001", "TEST2/001" and so on, so no two tests,
    // and no two loop cases, share a group.
    static std::atomic<int> n{0};
    return "TEST" + std::to_string(++n) + "/001";
}

class DictionaryConnection : public testing::SysInfoFixture {
protected:
    void serverRecord(const std::string& key, const std::string& type, const std::string& stream = "")
    {
        // The request text matches the fake's "server <key> 0" form, so GetServer with data option
        // 0 finds it; the ConnectionStream line is written only when a cipher is given.
        source_.set("server " + key + " 0",
                    "HlNumber=" + key + "\r\nDictionaryServer=<S>db01,1433\r\nDictionaryName=<S>Diccionario\r\n"
                    "DictionaryUserName=<S>kovex\r\nDictionaryTypeDB=<S>" + type + "\r\n" +
                    (stream.empty() ? "" : "ConnectionStream=<Y>" + stream + "\r\n"));
    }
    // A key pair in the default places; answers the record value of the enciphered password.
    std::string encipheredPassword(const std::string& password)
    {
        // The private key goes where DecryptConnectionStream looks by default; the result is
        // hexadecimal, as the "<Y>" form expects, and GetBytesValue turns it back into bytes.
        testing::WriteRsaKeyPair(common() / "Keys/Dictionary.pem", root() / "public.pem");
        return TextToHex(EncryptText(password, root() / "public.pem"));
    }

    FakeSysInfoSource source_;
    // seam_ is declared after source_, so it is built after the fake it points at and destroyed
    // before it.
    ScopedSysInfoSource seam_{source_};
};

TEST_F(DictionaryConnection, FirstObjectLoadsTheServerRecordAndDecipheredPassword)
{
    const std::string key = uniqueKey();
    // The ';' in the password makes the connection string quote it.
    serverRecord(key, "mssql", encipheredPassword("s3cr;to"));
    TSPDictionary first(key);
    EXPECT_EQ(first.GroupName(), "Dictionary_" + key);
    EXPECT_EQ(first.Server(), "db01,1433");
    EXPECT_EQ(first.Password(), "s3cr;to");

    std::string text;
    first.GetStrConnection(false, text);
    EXPECT_EQ(text, "Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog=Diccionario;User ID=kovex;"
                    "Password=\"s3cr;to\";Data Source= db01,1433;");
    first.GetStrConnection(true, text);
    // rfind with position 0 matches only at the start, so this checks that the shaped string
    // begins with the data-shaping prefix.
    EXPECT_EQ(text.rfind("Provider=MSDataShape.1;Data Provider=SQLOLEDB.1;", 0), 0u);

    TSPDictionary second(key);   // finds the group filled: asks the service nothing
    // Only the first object's request was made; the second found the group already filled.
    EXPECT_EQ(source_.asked().size(), 1u);
    EXPECT_EQ(second.Password(), "s3cr;to");
    // No pause was taken because the data was there on the first attempt.
    EXPECT_TRUE(sleeper_.pauses.empty());
}

TEST_F(DictionaryConnection, ConnectionStringsByDatabaseType)
{
    struct Case { const char* type; const char* server; const char* name; const char* user; const char* password;
                  bool shaped; const char* expected; };
    for (auto c : std::vector<Case>{
             {"PGSQL", "db01,5433", "dicc", "kovex", "p'w", false,
              "Provider=PGSQL;Data Source=db01;Port=5433;Initial Catalog=dicc;User ID=kovex;Password=\"p'w\";"},
             {"pgsql", "", "dicc", "", "", true,
              "Provider=MSDataShape.1;Data Provider=PGSQL;Data Source=localhost;Initial Catalog=dicc;"},
             {"SQLITE", "ignorado", "/demo/Diccionario.sqlite", "u", "p", false,
              "Provider=SQLITE;Data Source=/demo/Diccionario.sqlite;"},
             {"SQLITE", "", "/a;b/\"x\".db", "", "", false, "Provider=SQLITE;Data Source='/a;b/\"x\".db';"},
             {"SQLITE", "", "", "", "", false, ""},
             {"ORACLE", "s", "d", "u", "p", false, ""},
         }) {
        // Each case needs a new key: the first writer wins, so values from an earlier case would
        // otherwise stay.
        TSPStringConnection connection(uniqueKey());
        connection.StoreServer(c.server);
        connection.StoreBDName(c.name);
        connection.StoreUserName(c.user);
        connection.StorePassword(c.password);
        connection.StoreTypeBD(c.type);
        // Starting from "previous" shows that an empty result overwrites Text rather than leaving
        // it untouched, as the empty SQLITE name and ORACLE cases expect.
        std::string text = "previous";
        connection.BuildStrConnection(c.shaped, text);
        EXPECT_EQ(text, c.expected) << c.type << " " << c.name;
    }
}

TEST_F(DictionaryConnection, EmptyConnectionStreamLeavesNoPassword)
{
    const std::string key = uniqueKey();
    serverRecord(key, "MSSQL");
    TSPDictionary dictionary(key);
    std::string text;
    dictionary.GetStrConnection(false, text);
    EXPECT_EQ(text.find("Password"), std::string::npos);
    Variant value;
    // The raw property is read directly: an empty Variant shows the password was never stored, not
    // that it was stored as an empty string.
    dictionary.GetValue(dictionary.GroupName(), dictionary.Prefix() + "Password", value);
    EXPECT_TRUE(value.isEmpty());
}

TEST_F(DictionaryConnection, FirstWriterWins)
{
    TSPStringConnection a(uniqueKey());
    a.StoreServer("uno");
    // This second store is ignored because the field is already set.
    a.StoreServer("dos");
    EXPECT_EQ(a.Server(), "uno");
}

// No connection data: 21 attempts, 20 pauses of 500 ms, then the error naming the group.
TEST_F(DictionaryConnection, MissingDataRaisesAfterTwentyOneAttempts)
{
    const std::string key = uniqueKey();
    source_.set("server " + key + " 0", "SysInfoException=El Servicio está detenido");
    TSPDictionary dictionary(key);
    std::string text;
    try {
        dictionary.GetStrConnection(false, text);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No fue posible obtener la información de conexión. "
                               "(TSPStringConnection.GetStrConnection Dictionary_" + key + ")");
    }
    // Twenty-one attempts take twenty pauses between them, with none after the last.
    EXPECT_EQ(sleeper_.pauses, std::vector<std::chrono::milliseconds>(20, 500ms));
}

// Another object fills the group while this one waits: the data that appears before the 21st
// attempt is used.
TEST_F(DictionaryConnection, DataAppearingBeforeTheLastAttemptIsUsed)
{
    const std::string key = uniqueKey();
    TSPStringConnection waiting(key);
    waiting.CreateGroup(waiting.GroupName());
    // The callback receives the number of pauses so far; filling the group after the twentieth
    // pause lets only the twenty-first attempt see the data.
    sleeper_.onSleep = [&](std::size_t pauses) {
        if (pauses != 20) return;
        TSPStringConnection loader(key);
        loader.StoreBDName("/demo/d.sqlite");
        loader.StoreTypeBD("SQLITE");
    };
    std::string text;
    waiting.GetStrConnection(false, text);
    EXPECT_EQ(text, "Provider=SQLITE;Data Source=/demo/d.sqlite;");
    // All twenty pauses were taken and no exception was raised, so the last attempt succeeded.
    EXPECT_EQ(sleeper_.pauses.size(), 20u);
}

// A failed read is not kept: the next object made for the key reads again, and once the data is
// in, later objects ask the service nothing.
TEST_F(DictionaryConnection, FailedReadIsTriedAgainByTheNextObject)
{
    const std::string key = uniqueKey();
    // Each failing object asks the service again and leaves TypeBD empty.
    for (int failure = 0; failure < 2; ++failure) {
        source_.set("server " + key + " 0", "SysInfoException=El Servicio está detenido");
        TSPDictionary failing(key);
        EXPECT_EQ(failing.TypeBD(), "");
    }
    EXPECT_EQ(source_.asked().size(), 2u);
    serverRecord(key, "SQLITE");
    TSPDictionary loaded(key);
    EXPECT_EQ(loaded.BDName(), "Diccionario");
    TSPDictionary later(key);
    EXPECT_EQ(later.TypeBD(), "SQLITE");
    // Only the third object, the one that loaded, asked; the later object found the data stored.
    EXPECT_EQ(source_.asked().size(), 3u);
}

TEST_F(DictionaryConnection, PrivateKeyMustExistAndBeOwnerOnly)
{
    const std::string cipher = HexToText(encipheredPassword("clave"));
    EXPECT_EQ(TSPStringConnection::DecryptConnectionStream(cipher), "clave");

    const auto keyFile = common() / "Keys/Dictionary.pem";
    // Adding group read access means the key is no longer readable by its owner only, so
    // deciphering must raise.
    std::filesystem::permissions(keyFile, std::filesystem::perms::group_read, std::filesystem::perm_options::add);
    EXPECT_THROW(TSPStringConnection::DecryptConnectionStream(cipher), Exception);

    // The setting names another file; a missing one is a clear error.
    writeServicesIni("[SysInfoService]\r\nDictionaryKeyFile=Keys/Otra.pem\r\n");
    try {
        TSPStringConnection::DecryptConnectionStream(cipher);
        ADD_FAILURE();
    } catch (const Exception& e) {
        // The message names the file in quotes; the test checks only that the file name appears in
        // it.
        EXPECT_NE(e.Message().find("\"Otra.pem\""), std::string::npos) << e.Message();   // the folder goes to the log
    }

    // A group-readable key makes the load fail quietly: nothing is stored.
    const std::string key = uniqueKey();
    serverRecord(key, "MSSQL", TextToHex(cipher));
    // An empty settings file brings back the default key, which is still group-readable from
    // above, so Load fails and no password is stored.
    writeServicesIni("");
    TSPDictionary dictionary(key);
    EXPECT_FALSE(dictionary.Load());
    EXPECT_EQ(dictionary.Password(), "");
}

} // namespace
} // namespace kv::sysinfo
