// kvtablerod refuses a password whose inner layer is a cipher text the installation stores or ever
// stored (any user's kept password, a company's database password), read from the dictionary or
// from a list and kept beside the password key, while the user's password enciphered afresh still
// signs on. Its sources are checked as vostreld checks them and followed as they change.

#include "outside/dashboard/StoredCiphers.h"
#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/crypto/EncryptText.h"
#include "platform/crypto/StoredCipherLedger.h"
#include "runtime/data/connection/Connection.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kv::tablero::testing {
namespace {

// Kept under the installation's password key, as the log-on server and the dictionary keep them.
std::string Kept(std::string_view clear)
{
    return EncryptText(clear, PasswordTestKeys().publicKey);
}

// Whether ana's LoginApertura with this password, inside the sibling layer, opens a session.
bool SignsOnAsAna(const TableroProcess& service, std::string_view inner)
{
    static int client = 0;
    const std::string password = EncryptText(inner, TestKeys().publicKey);
    const std::string answer = RawPost(service.port(), "/Apertura", SoapAction("Login", "LoginApertura"),
                                       SoapEnvelope("LoginApertura",
                                                    "<Llave>INST-1</Llave><Usuario>ana</Usuario><Password>" +
                                                        password + "</Password>",
                                                    "stored-" + std::to_string(++client)));
    return answer.find("HTTP/1.1 200") != std::string::npos;
}

// The rows a dictionary stores enciphered, each of ana's clear password: another user's Clave, a
// company's ClaveBD, and ana's own Clave.
struct StoredRows {
    std::string otherUser = Kept("secreto"), company = Kept("secreto"), own = Kept("secreto");
};

// Ana's Clave replaced, as a password change leaves the dictionary.
void ReplaceAnasClave(const std::filesystem::path& file, const std::string& clave)
{
    Connection dictionary(DatabaseType::SQLITE, "Data Source=" + file.string());
    dictionary.Open();
    const Variant parameters[] = {Variant(clave)};
    dictionary.Execute("Update Usuario Set Clave = ? Where IdUsuario = 1", parameters);
    dictionary.Close();
}

// A copy of the installation's password key in the folder, so that what is kept beside it is the
// test's own.
std::filesystem::path PasswordKeyIn(const std::filesystem::path& folder)
{
    const std::filesystem::path key = folder / "Dictionary.pem";
    std::filesystem::copy_file(PasswordTestKeys().privateKey, key);
    std::filesystem::permissions(key, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return key;
}

void WriteDictionary(const std::filesystem::path& file, const StoredRows& rows)
{
    Connection dictionary(DatabaseType::SQLITE, "Data Source=" + file.string());
    dictionary.Open();
    dictionary.Execute("Create Table Usuario (IdUsuario Integer, Clave Text)");
    dictionary.Execute("Create Table Empresa (IdEmpresa Integer, ClaveBD Text)");
    for (const std::string& clave : {rows.otherUser, rows.own}) {
        const Variant parameters[] = {Variant(clave)};
        dictionary.Execute("Insert Into Usuario (IdUsuario, Clave) Values (1, ?)", parameters);
    }
    dictionary.Execute("Insert Into Usuario (IdUsuario, Clave) Values (2, Null)");
    const Variant company[] = {Variant(rows.company)};
    dictionary.Execute("Insert Into Empresa (IdEmpresa, ClaveBD) Values (1, ?)", company);
    dictionary.Close();
}

// The dictionary of the rows, in the folder.
std::filesystem::path DictionaryIn(const TempFolder& folder, const StoredRows& rows)
{
    const std::filesystem::path file = folder.path() / "diccionario.sqlite";
    WriteDictionary(file, rows);
    return file;
}

TEST(TableroStoredCiphers, StoredCipherTextsOfTheRightPasswordAreRefused)
{
    TempFolder folder;
    const StoredRows rows;
    const std::filesystem::path dictionary = DictionaryIn(folder, rows);
    const std::filesystem::path list = folder.path() / "cifrados.txt";
    std::ofstream(list) << rows.otherUser << "\n\n  " << rows.company << " \n" << rows.own << "\n";

    const std::string key = PasswordTestKeys().privateKey.string();
    struct Source { const char* what; std::vector<std::string> arguments; };
    for (const Source& source : std::vector<Source>{{"the dictionary", {"--dictionary", dictionary.string()}},
                                                    {"a list", {"--stored-ciphers", list.string()}}}) {
        std::vector<std::string> arguments{"--password-key", key, "--guess-limit", "10"};
        arguments.insert(arguments.end(), source.arguments.begin(), source.arguments.end());
        TableroProcess service{SampleData(), arguments};
        struct Case { const char* what; std::string inner; };
        for (const Case& c : std::vector<Case>{{"another user's Clave", rows.otherUser},
                                               {"a company's ClaveBD", rows.company},
                                               {"the user's own Clave", rows.own},
                                               {"a stored block after a fresh one", Kept("x") + "." + rows.otherUser}})
            EXPECT_FALSE(SignsOnAsAna(service, c.inner)) << source.what << ": " << c.what;
        EXPECT_TRUE(SignsOnAsAna(service, Kept("secreto"))) << source.what;
    }
}

// ana's Clave is replaced in the dictionary (a password change): the running service sees the
// change at the next sign-on, and the replaced Clave stays refused there and in a service started
// afresh, which finds it beside the password key.
TEST(TableroStoredCiphers, AReplacedClaveStaysRefusedAfterARestart)
{
    TempFolder folder;
    StoredRows rows;
    const std::filesystem::path dictionary = DictionaryIn(folder, rows);
    const std::vector<std::string> arguments{"--password-key", PasswordKeyIn(folder.path()).string(), "--dictionary",
                                             dictionary.string(), "--guess-limit", "20"};
    const std::string old = rows.own, replaced = Kept("secreto");
    {
        TableroProcess service{SampleData(), arguments};
        EXPECT_FALSE(SignsOnAsAna(service, old));
        ReplaceAnasClave(dictionary, replaced);
        EXPECT_FALSE(SignsOnAsAna(service, replaced)) << "the dictionary's change is not followed";
        EXPECT_FALSE(SignsOnAsAna(service, old)) << "after the change";
    }
    TableroProcess restarted{SampleData(), arguments};
    EXPECT_FALSE(SignsOnAsAna(restarted, old)) << "after a restart";
    EXPECT_FALSE(SignsOnAsAna(restarted, replaced));
    EXPECT_TRUE(SignsOnAsAna(restarted, Kept("secreto")));
}

// What vostreld keeps beside the key (the dictionary's own connection password among them, which
// kvtablerod cannot read from the dictionary) is refused with no source given.
TEST(TableroStoredCiphers, WhatTheSessionServerKeptBesideTheKeyIsRefused)
{
    TempFolder folder;
    const std::filesystem::path key = PasswordKeyIn(folder.path());
    const std::string connectionPassword = Kept("secreto");
    StoredCipherLedger(StoredCipherLedger::BesideKey(key)).Add({connectionPassword});
    TableroProcess service{SampleData(), {"--password-key", key.string()}};
    EXPECT_FALSE(SignsOnAsAna(service, connectionPassword));
    EXPECT_TRUE(SignsOnAsAna(service, Kept("secreto")));
}

// A list's new lines count from the next sign-on; a dictionary that becomes readable by others is
// no source any more, and no password is taken on trust meanwhile.
TEST(TableroStoredCiphers, SourcesAreFollowedAndFailClosed)
{
    TempFolder folder;
    const StoredRows rows;
    const std::filesystem::path dictionary = DictionaryIn(folder, rows);
    const std::filesystem::path list = folder.path() / "cifrados.txt";
    std::ofstream(list) << rows.company << "\n";
    TableroProcess service{SampleData(), {"--password-key", PasswordKeyIn(folder.path()).string(), "--dictionary",
                                          dictionary.string(), "--stored-ciphers", list.string(), "--guess-limit", "20"}};
    const std::string added = Kept("secreto");
    std::ofstream(list, std::ios::app) << added << "\n";
    EXPECT_FALSE(SignsOnAsAna(service, added)) << "the list's change is not followed";

    std::filesystem::permissions(dictionary, std::filesystem::perms(0644));
    EXPECT_FALSE(SignsOnAsAna(service, Kept("secreto"))) << "a dictionary open to others";
    std::filesystem::permissions(dictionary, std::filesystem::perms(0600));
    EXPECT_TRUE(SignsOnAsAna(service, Kept("secreto")));
}

// The dictionary is checked as vostreld checks it: a file others may open, or one another account
// owns (named), and an empty list, stop the start with a clear error.
TEST(TableroStoredCiphers, UnsafeOrEmptySourcesStopTheStart)
{
    TempFolder folder;
    const std::filesystem::path data = folder.path() / "tableros.xml";
    std::ofstream(data, std::ios::binary) << SampleData();
    const std::filesystem::path dictionary = DictionaryIn(folder, StoredRows{});
    const std::filesystem::path empty = folder.path() / "vacia.txt";
    std::ofstream(empty) << "\n   \n";
    auto start = [&](const char* option, const std::filesystem::path& file) {
        return RunTablerod({"--port", "0", "--data", data.string(), "--key", TestKeys().privateKey.string(), option,
                            file.string()});
    };

    std::filesystem::permissions(dictionary, std::filesystem::perms(0666));
    Ended ended = start("--dictionary", dictionary);
    EXPECT_EQ(ended.status, 1);
    EXPECT_NE(ended.errors.find("es accesible para otros usuarios"), std::string::npos) << ended.errors;

    ended = start("--stored-ciphers", empty);
    EXPECT_EQ(ended.status, 1);
    EXPECT_NE(ended.errors.find("no tiene ninguno"), std::string::npos) << ended.errors;

    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another account";
    std::filesystem::permissions(dictionary, std::filesystem::perms(0600));
    ASSERT_EQ(::chown(dictionary.c_str(), 65534, 65534), 0);
    ended = start("--dictionary", dictionary);
    EXPECT_EQ(ended.status, 1);
    EXPECT_NE(ended.errors.find("pertenece a otra cuenta (nobody)"), std::string::npos) << ended.errors;
}

// A source that cannot be read stops the service at its start, naming the file.
TEST(TableroStoredCiphers, AnUnreadableSourceStopsTheStart)
{
    TempFolder folder;
    const std::filesystem::path data = folder.path() / "tableros.xml";
    std::ofstream(data, std::ios::binary) << SampleData();
    const std::filesystem::path missing = folder.path() / "no-existe";
    for (const char* option : {"--dictionary", "--stored-ciphers"}) {
        const Ended ended = RunTablerod({"--port", "0", "--data", data.string(), "--key", TestKeys().privateKey.string(),
                                         option, missing.string()});
        EXPECT_EQ(ended.status, 1) << option;
        EXPECT_NE(ended.errors.find(missing.string()), std::string::npos) << option << ": " << ended.errors;
    }
}

} // namespace
} // namespace kv::tablero::testing
