// kvtablerod refuses a password whose inner layer is a cipher text the installation stores (any
// user's kept password, a company's database password), read from the dictionary or from a list,
// while the user's password enciphered afresh still signs on.

#include "outside/dashboard/StoredCiphers.h"
#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/crypto/EncryptText.h"
#include "runtime/data/connection/Connection.h"

#include <gtest/gtest.h>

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

TEST(TableroStoredCiphers, StoredCipherTextsOfTheRightPasswordAreRefused)
{
    TempFolder folder;
    const StoredRows rows;
    const std::filesystem::path dictionary = folder.path() / "diccionario.sqlite";
    WriteDictionary(dictionary, rows);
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
