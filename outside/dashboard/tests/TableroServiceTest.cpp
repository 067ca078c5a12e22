// kvtablerod as a peer sees it: raw HTTP requests that the client library would never send, and the
// service's refusals for each of them.

#include "outside/dashboard/TableroData.h"
#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/crypto/EncryptText.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::tablero::testing {
namespace {

std::string action(std::string_view iface, std::string_view op)
{
    return "\"urn:KvServicioAperturaTableroDeControl-" + std::string(iface) + "#" + std::string(op) + "\"";
}

// Our envelope around an operation element with the given parameters.
std::string envelope(std::string_view op, std::string_view parameters, std::string_view clientId = "c1")
{
    return R"(<?xml version="1.0" encoding="utf-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">)"
           "<SOAP-ENV:Header><NS1:KvHeader xmlns:NS1=\"urn:x\"><Library>NewLibrary</Library><ClientID>" +
           std::string(clientId) + "</ClientID></NS1:KvHeader></SOAP-ENV:Header><SOAP-ENV:Body><NS1:" + std::string(op) +
           " xmlns:NS1=\"urn:x\">" + std::string(parameters) + "</NS1:" + std::string(op) + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string loginParameters(std::string_view password)
{
    return "<Llave>INST-1</Llave><Usuario>ana</Usuario><Password>" +
           EncryptText(password, TestKeys().publicKey) + "</Password>";
}

std::string faultString(const std::string& answer)
{
    const auto from = answer.find("<faultstring>"), to = answer.find("</faultstring>");
    if (from == std::string::npos || to == std::string::npos) return "(no fault) " + answer;
    return answer.substr(from + 13, to - from - 13);
}

const std::string kPanel = "<Panel><Nombre>Diario</Nombre><Activo>true</Activo><Empresa>ACME S.A.</Empresa>"
                           "<Usuario>ana</Usuario><Tablero><Nombre>Ventas</Nombre><Activo>true</Activo></Tablero></Panel>";

class TableroServiceTest : public ::testing::Test {
protected:
    TableroProcess service{SampleData()};
};

// Each refusal answers a SOAP Fault whose faultstring says what was wrong.
TEST_F(TableroServiceTest, RefusesWhatTheContractDoesNotAllow)
{
    struct Case {
        const char* what;
        std::string soapAction, body, fault;
    };
    const std::vector<Case> cases{
        {"SOAPAction of another operation", action("Login", "LogoutApertura"), envelope("LoginApertura", loginParameters("secreto")),
         "SOAPAction no válido para LoginApertura"},
        {"SOAPAction without its quotes", "urn:KvServicioAperturaTableroDeControl-Login#Version", envelope("Version", ""),
         "SOAPAction no válido para Version"},
        {"no SOAPAction", "", envelope("Version", ""), "SOAPAction no válido para Version"},
        {"unknown operation", action("Login", "Borrar"), envelope("Borrar", ""), "Operación desconocida: Borrar"},
        {"list before LoginApertura", action("AperturaTablero", "ObtenerListaTablero"), envelope("ObtenerListaTablero", ""),
         "Debe iniciar la sesión con LoginApertura"},
        {"wrong password", action("Login", "LoginApertura"), envelope("LoginApertura", loginParameters("mala")),
         "Usuario o contraseña no válidos"},
        {"password not encrypted", action("Login", "LoginApertura"),
         envelope("LoginApertura", "<Llave>INST-1</Llave><Usuario>ana</Usuario><Password>secreto</Password>"),
         "Usuario o contraseña no válidos"},
        {"panel members out of order", action("AperturaTablero", "ObtenerListaIndicador"),
         envelope("ObtenerListaIndicador", "<Panel><Activo>true</Activo><Nombre>Diario</Nombre><Empresa/><Usuario/>"
                                           "<Tablero><Nombre>Ventas</Nombre><Activo>true</Activo></Tablero></Panel>"),
         "Se esperaba el elemento Nombre en Panel"},
        {"member added", action("AperturaTablero", "ObtenerListaPanel"),
         envelope("ObtenerListaPanel", "<Tablero><Nombre>Ventas</Nombre><Activo>true</Activo><Extra/></Tablero>"),
         "Elemento inesperado Extra en Tablero"},
        {"not a Boolean", action("AperturaTablero", "ObtenerListaPanel"),
         envelope("ObtenerListaPanel", "<Tablero><Nombre>Ventas</Nombre><Activo>si</Activo></Tablero>"),
         "El elemento Activo no es un valor lógico"},
        {"another library", action("Login", "Version"),
         [] {
             std::string body = envelope("Version", "");
             body.replace(body.find("NewLibrary"), 10, "OldLibrary");
             return body;
         }(),
         "Biblioteca desconocida"},
        {"malformed XML", action("Login", "Version"), "<SOAP-ENV:Envelope><SOAP-ENV:Body>", "Mensaje SOAP no válido"},
    };
    for (const Case& c : cases) {
        const std::string answer = RawPost(service.port(), "/Apertura", c.soapAction, c.body);
        EXPECT_NE(answer.find("HTTP/1.1 500"), std::string::npos) << c.what;
        EXPECT_EQ(faultString(answer), c.fault) << c.what;
    }
}

// The session is the client id's: a list call from another client id is refused.
TEST_F(TableroServiceTest, ListCallsNeedTheLogOnOfTheSameClientId)
{
    const std::string logon = RawPost(service.port(), "/Apertura", action("Login", "LoginApertura"),
                                      envelope("LoginApertura", loginParameters("secreto"), "client-a"));
    ASSERT_NE(logon.find("HTTP/1.1 200"), std::string::npos) << logon;
    const std::string mine = RawPost(service.port(), "/apertura", action("AperturaTablero", "ObtenerListaIndicador"),
                                     envelope("ObtenerListaIndicador", kPanel, "client-a"));
    EXPECT_NE(mine.find("<Codigo xsi:type=\"xsd:string\">V1</Codigo>"), std::string::npos) << mine;
    const std::string other = RawPost(service.port(), "/APERTURA", action("AperturaTablero", "ObtenerListaTablero"),
                                      envelope("ObtenerListaTablero", "", "client-b"));
    EXPECT_EQ(faultString(other), "Debe iniciar la sesión con LoginApertura");
}

TEST_F(TableroServiceTest, HttpLayerRefusals)
{
    EXPECT_NE(RawPost(service.port(), "/Otra", action("Login", "Version"), envelope("Version", "")).find("HTTP/1.1 404"),
              std::string::npos);
    const std::string big((std::size_t(1) << 20) + 1, 'x');
    EXPECT_NE(RawPost(service.port(), "/Apertura", action("Login", "Version"), big).find("HTTP/1.1 413"),
              std::string::npos);
    EXPECT_NE(RawExchange(service.port(), "GET /Apertura HTTP/1.1\r\nHost: x\r\n\r\n").find("HTTP/1.1 405"),
              std::string::npos);
    EXPECT_NE(RawExchange(service.port(), "POST /Apertura HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                  .find("HTTP/1.1 411"),
              std::string::npos);
    // After all of that the service still answers.
    EXPECT_NE(RawPost(service.port(), "/Apertura", action("Login", "Version"), envelope("Version", "")).find("1.0</Version>"),
              std::string::npos);
}

// The demo installation's data file: readable, and its demo user's password is "demo".
TEST(TableroDemoData, LoadsAndKnowsTheDemoUser)
{
    const TableroData data = LoadTableroData(KV_DEMO_TABLEROS);
    EXPECT_EQ(data.llave, "DEMO01/001");
    ASSERT_FALSE(data.usuarios.empty());
    EXPECT_TRUE(CheckPassword(data.usuarios.front(), "demo"));
    EXPECT_FALSE(CheckPassword(data.usuarios.front(), "Demo"));
    ASSERT_GE(data.tableros.size(), 2u);
    EXPECT_FALSE(data.tableros.front().paneles.empty());
}

} // namespace
} // namespace kv::tablero::testing
