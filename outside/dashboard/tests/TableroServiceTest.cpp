// kvtablerod as a peer sees it: raw HTTP requests that the client library would never send, and the
// service's refusals for each of them.

#include "outside/dashboard/TableroData.h"
#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/crypto/EncryptText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kv::tablero::testing {
namespace {

// The password travels only inside the sibling layer: it is enciphered under the public half of
// the test pair, whose private half the daemon gets through --key.
std::string loginParameters(std::string_view password)
{
    return "<Llave>INST-1</Llave><Usuario>ana</Usuario><Password>" +
           EncryptText(password, TestKeys().publicKey) + "</Password>";
}

// A panel as a client sends it back: Diario of board Ventas, company "ACME S.A.", user ana, with
// its members in the order the service expects.
const std::string kPanel = "<Panel><Nombre>Diario</Nombre><Activo>true</Activo><Empresa>ACME S.A.</Empresa>"
                           "<Usuario>ana</Usuario><Tablero><Nombre>Ventas</Nombre><Activo>true</Activo></Tablero></Panel>";

// Each test gets a daemon of its own, started before the test body and stopped after it, so
// sessions and failure counts never carry over between tests.
class TableroServiceTest : public ::testing::Test {
protected:
    TableroProcess service{SampleData()};
};

// Each refusal answers a SOAP Fault whose faultstring says what was wrong.
TEST_F(TableroServiceTest, RefusesWhatTheContractDoesNotAllow)
{
    // what labels the case in failure messages; fault is the exact faultstring expected.
    struct Case {
        const char* what;
        std::string soapAction, body, fault;
    };
    // No case here signs on successfully: the first one has the right password but the wrong
    // SOAPAction. So the list call really has no session to use.
    const std::vector<Case> cases{
        {"SOAPAction of another operation", SoapAction("Login", "LogoutApertura"), SoapEnvelope("LoginApertura", loginParameters("secreto")),
         "SOAPAction no válido para LoginApertura"},
        {"SOAPAction without its quotes", "urn:KvServicioAperturaTableroDeControl-Login#Version", SoapEnvelope("Version", ""),
         "SOAPAction no válido para Version"},
        {"no SOAPAction", "", SoapEnvelope("Version", ""), "SOAPAction no válido para Version"},
        {"unknown operation", SoapAction("Login", "Borrar"), SoapEnvelope("Borrar", ""), "Operación desconocida: Borrar"},
        {"list before LoginApertura", SoapAction("AperturaTablero", "ObtenerListaTablero"), SoapEnvelope("ObtenerListaTablero", ""),
         "Debe iniciar la sesión con LoginApertura"},
        {"wrong password", SoapAction("Login", "LoginApertura"), SoapEnvelope("LoginApertura", loginParameters("mala")),
         "Usuario o contraseña no válidos"},
        {"password not encrypted", SoapAction("Login", "LoginApertura"),
         SoapEnvelope("LoginApertura", "<Llave>INST-1</Llave><Usuario>ana</Usuario><Password>secreto</Password>"),
         "Usuario o contraseña no válidos"},
        {"panel members out of order", SoapAction("AperturaTablero", "ObtenerListaIndicador"),
         SoapEnvelope("ObtenerListaIndicador", "<Panel><Activo>true</Activo><Nombre>Diario</Nombre><Empresa/><Usuario/>"
                                           "<Tablero><Nombre>Ventas</Nombre><Activo>true</Activo></Tablero></Panel>"),
         "Se esperaba el elemento Nombre en Panel"},
        {"member added", SoapAction("AperturaTablero", "ObtenerListaPanel"),
         SoapEnvelope("ObtenerListaPanel", "<Tablero><Nombre>Ventas</Nombre><Activo>true</Activo><Extra/></Tablero>"),
         "Elemento inesperado Extra en Tablero"},
        {"not a Boolean", SoapAction("AperturaTablero", "ObtenerListaPanel"),
         SoapEnvelope("ObtenerListaPanel", "<Tablero><Nombre>Ventas</Nombre><Activo>si</Activo></Tablero>"),
         "El elemento Activo no es un valor lógico"},
        {"another library", SoapAction("Login", "Version"),
         [] {
             // 10 is the length of "NewLibrary"; the swap leaves a well-formed envelope that
             // differs only in the library name.
             std::string body = SoapEnvelope("Version", "");
             body.replace(body.find("NewLibrary"), 10, "OldLibrary");
             return body;
         }(),
         "Biblioteca desconocida"},
        {"malformed XML", SoapAction("Login", "Version"), "<SOAP-ENV:Envelope><SOAP-ENV:Body>", "Mensaje SOAP no válido"},
    };
    // Every refusal, from the SOAPAction check to XML parsing, must come back as HTTP 500 carrying
    // its fault.
    for (const Case& c : cases) {
        const std::string answer = RawPost(service.port(), "/Apertura", c.soapAction, c.body);
        EXPECT_NE(answer.find("HTTP/1.1 500"), std::string::npos) << c.what;
        EXPECT_EQ(FaultString(answer), c.fault) << c.what;
    }
}

// The session is the client id's: a list call from another client id is refused.
TEST_F(TableroServiceTest, ListCallsNeedTheLogOnOfTheSameClientId)
{
    // client-a signs on; the next two calls differ from it in client id and in the case of the
    // path.
    const std::string logon = RawPost(service.port(), "/Apertura", SoapAction("Login", "LoginApertura"),
                                      SoapEnvelope("LoginApertura", loginParameters("secreto"), "client-a"));
    ASSERT_NE(logon.find("HTTP/1.1 200"), std::string::npos) << logon;
    // "/apertura" reaches the service just as "/Apertura" does: the path is matched regardless of
    // case, and "/APERTURA" below is treated the same way.
    const std::string mine = RawPost(service.port(), "/apertura", SoapAction("AperturaTablero", "ObtenerListaIndicador"),
                                     SoapEnvelope("ObtenerListaIndicador", kPanel, "client-a"));
    EXPECT_NE(mine.find("<Codigo xsi:type=\"xsd:string\">V1</Codigo>"), std::string::npos) << mine;
    const std::string other = RawPost(service.port(), "/APERTURA", SoapAction("AperturaTablero", "ObtenerListaTablero"),
                                      SoapEnvelope("ObtenerListaTablero", "", "client-b"));
    // client-b reaches the service but has no session of its own, so it gets the sign-on fault and
    // nothing of client-a's session.
    EXPECT_EQ(FaultString(other), "Debe iniciar la sesión con LoginApertura");
}

TEST_F(TableroServiceTest, HttpLayerRefusals)
{
    // An unknown path is refused at the HTTP layer with 404, before any SOAP handling.
    EXPECT_NE(RawPost(service.port(), "/Otra", SoapAction("Login", "Version"), SoapEnvelope("Version", "")).find("HTTP/1.1 404"),
              std::string::npos);
    // One byte over 2^20, and only 'x's with no envelope at all; the expected answer is 413, not a
    // SOAP fault.
    const std::string big((std::size_t(1) << 20) + 1, 'x');
    EXPECT_NE(RawPost(service.port(), "/Apertura", SoapAction("Login", "Version"), big).find("HTTP/1.1 413"),
              std::string::npos);
    // GET is refused with 405; only POST is served.
    EXPECT_NE(RawExchange(service.port(), "GET /Apertura HTTP/1.1\r\nHost: x\r\n\r\n").find("HTTP/1.1 405"),
              std::string::npos);
    // A chunked body has no Content-Length, and the expected answer is 411.
    EXPECT_NE(RawExchange(service.port(), "POST /Apertura HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                  .find("HTTP/1.1 411"),
              std::string::npos);
    // After all of that the service still answers.
    EXPECT_NE(RawPost(service.port(), "/Apertura", SoapAction("Login", "Version"), SoapEnvelope("Version", "")).find("1.0</Version>"),
              std::string::npos);
}

// The demo installation's data file: readable, and its demo users' password is "demo", both as
// the tools name them and as the launcher does (domain\user).
TEST(TableroDemoData, LoadsAndKnowsTheDemoUser)
{
    // KV_DEMO_TABLEROS is a path fixed at build time; the file is loaded in this process, with no
    // daemon involved.
    const TableroData data = LoadTableroData(KV_DEMO_TABLEROS);
    EXPECT_EQ(data.llave, "DEMO01/001");
    ASSERT_FALSE(data.usuarios.empty());
    // The first user takes "demo" but not "Demo": the password check is case-sensitive.
    EXPECT_TRUE(CheckPassword(data.usuarios.front(), "demo"));
    EXPECT_FALSE(CheckPassword(data.usuarios.front(), "Demo"));
    // "\\" is a single backslash in the source, so the names looked up read like CENTRAL\ana. Each
    // must be present under exactly that name and take "demo".
    for (const char* name : {"ana", "CENTRAL\\ana", "CENTRAL\\ADMIN", "CENTRAL\\luis"}) {
        const auto user = std::find_if(data.usuarios.begin(), data.usuarios.end(),
                                       [&](const Usuario& u) { return u.nombre == name; });
        ASSERT_NE(user, data.usuarios.end()) << name;
        EXPECT_TRUE(CheckPassword(*user, "demo")) << name;
    }
    ASSERT_GE(data.tableros.size(), 2u);
    EXPECT_FALSE(data.tableros.front().paneles.empty());
}

// The launcher's viewer sends the password the log-on server keeps (enciphered under the
// installation's password key), inside the sibling layer. With --password-key the service deciphers
// both layers; without it the password under the sibling layer must be the plain one. Whatever does
// not decipher is a refused sign-on, and the service goes on serving.
TEST(TableroPasswordKey, SignsOnWithThePasswordTheLogOnServerKeeps)
{
    // Five of the cases are refusals for ana in a row: more failures are allowed than that before
    // the back-off, so that the last call is checked.
    TableroProcess withKey{SampleData(), {"--password-key", PasswordTestKeys().privateKey.string(), "--guess-limit", "10"}};
    TableroProcess withoutKey{SampleData()};
    const auto sibling = [](std::string_view inner) { return EncryptText(inner, TestKeys().publicKey); };
    // The password as the log-on server keeps it, enciphered under the password key; sibling(kept)
    // then wraps it in the outer layer.
    const std::string kept = EncryptText("secreto", PasswordTestKeys().publicKey);
    struct Case {
        const char* what;
        TableroProcess& service;
        std::string password;
        bool accepted;
    };
    // Only two of the eight cases are accepted: the kept password on the daemon with the key, and
    // the plain one on the daemon without it. Of the six refusals, five go to withKey and one to
    // withoutKey.
    const std::vector<Case> cases{
        {"kept password, with the key", withKey, sibling(kept), true},
        {"kept password, without the key", withoutKey, sibling(kept), false},
        {"plain password, without the key", withoutKey, sibling("secreto"), true},
        {"plain password, with the key", withKey, sibling("secreto"), false},
        {"garbage inner layer", withKey, sibling("AAAA.////.ZZZZ"), false},
        {"inner layer under the sibling key", withKey, sibling(EncryptText("secreto", TestKeys().publicKey)), false},
        {"another password kept", withKey, sibling(EncryptText("mala", PasswordTestKeys().publicKey)), false},
        {"no sibling layer", withKey, kept, false},
    };
    // Each case gets its own client id, so a session opened by an accepted case cannot make a
    // later case's list call succeed.
    int client = 0;
    for (const Case& c : cases) {
        const std::string id = "client-" + std::to_string(++client);
        const std::string logon = RawPost(c.service.port(), "/Apertura", SoapAction("Login", "LoginApertura"),
                                          SoapEnvelope("LoginApertura",
                                                   "<Llave>INST-1</Llave><Usuario>ana</Usuario><Password>" + c.password +
                                                       "</Password>",
                                                   id));
        // The list call is made in every case and succeeds only when the sign-on just made opened
        // a session for this id.
        const std::string list = RawPost(c.service.port(), "/Apertura", SoapAction("AperturaTablero", "ObtenerListaIndicador"),
                                         SoapEnvelope("ObtenerListaIndicador", kPanel, id));
        if (c.accepted) {
            EXPECT_NE(logon.find("HTTP/1.1 200"), std::string::npos) << c.what << ": " << logon;
            EXPECT_NE(list.find("<Codigo xsi:type=\"xsd:string\">V1</Codigo>"), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(FaultString(logon), "Usuario o contraseña no válidos") << c.what;
            EXPECT_EQ(FaultString(list), "Debe iniciar la sesión con LoginApertura") << c.what;
        }
    }
    // The direct service checks the same two layers on every call.
    const std::string direct = RawPost(
        withKey.port(), "/Apertura", SoapAction("AperturaTableroDirecto", "ObtenerListaTableroDirecto"),
        SoapEnvelope("ObtenerListaTableroDirecto", "<InfoLogueo><Llave>INST-1</Llave><Usuario>ana</Usuario><Password>" +
                                                   sibling(kept) + "</Password></InfoLogueo>"));
    // The direct call carries its credentials in InfoLogueo and needs no earlier sign-on; its
    // answer lists boards, Ventas among them.
    EXPECT_NE(direct.find("<Nombre xsi:type=\"xsd:string\">Ventas</Nombre>"), std::string::npos) << direct;
}

// The password key is a private key: the service does not start when it is missing or open to its
// group or to others, as for the sibling key.
TEST(TableroPasswordKey, RefusesToStartWithoutAnOwnerOnlyKey)
{
    // The folder and its data file are removed when the test ends.
    TempFolder folder;
    const std::filesystem::path data = folder.path() / "tableros.xml";
    std::ofstream(data, std::ios::binary) << SampleData();
    struct Case {
        const char* what;
        std::filesystem::perms mode;
        bool present;
        std::string error;
    };
    const std::vector<Case> cases{
        {"readable by the group", std::filesystem::perms(0640), true, "debe ser legible solo por su dueño"},
        {"readable by others", std::filesystem::perms(0604), true, "debe ser legible solo por su dueño"},
        {"missing", std::filesystem::perms(0600), false, "falta la clave privada"},
    };
    // Every case uses the same key path, so the file left by one case must not survive into the
    // next.
    for (const Case& c : cases) {
        const std::filesystem::path key = folder.path() / "password-key.pem";
        // remove on a missing file returns false and does not throw; copy_file with default
        // options fails if the target exists, so the removal must come first.
        std::filesystem::remove(key);
        if (c.present) {
            std::filesystem::copy_file(PasswordTestKeys().privateKey, key);
            // The mode is set after the copy, so the file ends up with exactly c.mode; the
            // "missing" case never uses its mode.
            std::filesystem::permissions(key, c.mode);
        }
        // RunTablerod is used because the daemon is expected to exit. The sibling key is valid, so
        // only --password-key can stop the start.
        const Ended ended = RunTablerod({"--port", "0", "--data", data.string(), "--key", TestKeys().privateKey.string(),
                                         "--password-key", key.string()});
        // The daemon must exit with status 1, and its standard error must name both the reason and
        // the key's path.
        EXPECT_EQ(ended.status, 1) << c.what;
        EXPECT_NE(ended.errors.find(c.error), std::string::npos) << c.what << ": " << ended.errors;
        EXPECT_NE(ended.errors.find(key.string()), std::string::npos) << c.what << ": " << ended.errors;
    }
}

} // namespace
} // namespace kv::tablero::testing
