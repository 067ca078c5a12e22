// The client's proxies against a real kvtablerod: the service checks every SOAPAction and the
// element order of every complex type, so a call that succeeds proves both.

#include "dashboard/service/ServicioTableroSoap.h"
#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/crypto/EncryptText.h"
#include "runtime/core/testing/AtScopeEnd.h"
#include "runtime/core/testing/TestThread.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kv::dashboard {
namespace {

using tablero::testing::ClosedPort;
using tablero::testing::SampleData;
using tablero::testing::TableroProcess;
using tablero::testing::TestKeys;

std::string encrypted(std::string_view password) { return EncryptText(password, TestKeys().publicKey); }

// A message and a channel aimed at a service, as the fetch thread holds them.
struct Client {
    explicit Client(const std::string& url) { channel.setTargetURL(url); }
    SoapMessage message;
    HttpChannel channel;
    std::unique_ptr<LoginService> login = CoLoginService::Create(message, channel);
    std::unique_ptr<AperturaTableroService> boards = CoAperturaTableroService::Create(message, channel);
    std::unique_ptr<AperturaTableroDirectoService> direct = CoAperturaTableroDirectoService::Create(message, channel);
};

TEST(SoapAction, IsTheQuotedUrnOfInterfaceAndOperation)
{
    EXPECT_EQ(SoapActionFor(kLoginInterfaceName, "LoginApertura"),
              "\"urn:KvServicioAperturaTableroDeControl-Login#LoginApertura\"");
    EXPECT_EQ(SoapActionFor(kAperturaTableroDirectoInterfaceName, "ObtenerListaTableroDirecto"),
              "\"urn:KvServicioAperturaTableroDeControl-AperturaTableroDirecto#ObtenerListaTableroDirecto\"");
}

// A client id is 128 bits from the CSPRNG: two messages never share one.
TEST(SoapMessageTest, ClientIdsAreRandomAndTravelInTheHeader)
{
    SoapMessage a, b;
    EXPECT_EQ(a.ClientID().size(), 32u);
    EXPECT_NE(a.ClientID(), b.ClientID());
    a.InitializeRequestMessage(kLibraryName, "Login", "LoginApertura");
    pugi::xml_node body = a.RequestBody();
    body.append_child("Usuario").text().set("<ana> & \"co\"");
    const std::string text = a.RequestText();
    EXPECT_NE(text.find("<ClientID>" + a.ClientID() + "</ClientID>"), std::string::npos);
    EXPECT_NE(text.find("<Library>NewLibrary</Library>"), std::string::npos);
    EXPECT_NE(text.find("&lt;ana&gt; &amp; \"co\""), std::string::npos) << text;
}

class ServiceContractTest : public ::testing::Test {
protected:
    TableroProcess service{SampleData()};
    Client client{service.url()};
};

// Every operation of the three services reaches the service with its own SOAPAction, its
// parameters in order, and comes back with its result element.
TEST_F(ServiceContractTest, EveryOperationIsAcceptedByTheService)
{
    EXPECT_EQ(client.login->Version(), "1.0");
    client.login->LoginApertura("INST-1", "ana", encrypted("secreto"));
    const RoListaTablero boards = client.boards->ObtenerListaTablero();
    ASSERT_EQ(boards.size(), 2u);
    const RoListaPanel panels = client.boards->ObtenerListaPanel(boards[0]);
    ASSERT_FALSE(panels.empty());
    const RoListaIndicador indicators = client.boards->ObtenerListaIndicador(panels[0]);
    ASSERT_FALSE(indicators.empty());
    EXPECT_NO_THROW(client.boards->ObtenerListaHistoricoIndicadorPorCantidad(indicators[0], 5, true));
    EXPECT_NO_THROW(client.boards->ObtenerListaHistoricoIndicadorPorTiempo(indicators[0], 3, false));
    client.login->LogoutApertura();
    EXPECT_THROW(client.boards->ObtenerListaTablero(), ESoapFault);

    const TRoInfoLogueoDirecto info{"INST-1", "ana", encrypted("secreto")};
    EXPECT_EQ(client.direct->ObtenerListaTableroDirecto(info), boards);
    EXPECT_EQ(client.direct->ObtenerListaPanelDirecto(info, boards[0]), panels);
    EXPECT_EQ(client.direct->ObtenerListaIndicadorDirecto(info, panels[0]), indicators);
    EXPECT_NO_THROW(client.direct->ObtenerListaHistoricoIndicadorPorCantidadDirecto(info, indicators[0], 5, true));
    EXPECT_NO_THROW(client.direct->ObtenerListaHistoricoIndicadorPorTiempoDirecto(info, indicators[0], 3, true));
}

// Lists come in the service's order with every element read back; texts with XML's special
// characters travel escaped and arrive as they were.
TEST_F(ServiceContractTest, ListsKeepOrderAndValues)
{
    client.login->LoginApertura("INST-1", "ana", encrypted("secreto"));
    const RoListaTablero boards = client.boards->ObtenerListaTablero();
    EXPECT_EQ(boards, (RoListaTablero{{"Ventas", true}, {"Finanzas", false}}));
    const RoListaPanel panels = client.boards->ObtenerListaPanel(boards[0]);
    ASSERT_EQ(panels.size(), 2u);   // "Privado" is luis's
    EXPECT_EQ(panels[0], (TRoPanel{"Diario", true, "ACME S.A.", "ana", {"Ventas", true}}));
    EXPECT_EQ(panels[1].Nombre, "Mensual");
    EXPECT_FALSE(panels[1].Activo);

    const RoListaIndicador indicators = client.boards->ObtenerListaIndicador(panels[0]);
    ASSERT_EQ(indicators.size(), 2u);
    const TRoIndicador& v2 = indicators[1];
    EXPECT_EQ(v2.Codigo, "V2");
    EXPECT_EQ(v2.Nombre, "Devoluciones <netas> & más");
    EXPECT_EQ(v2.Descipcion, "Definición de V2");
    EXPECT_EQ(v2.Valor, (TRoValorIndicador{"1.234", "NUMERO", "#,##0", "<", "01/12/2026 08:00:00", "01/12/2026 08:00:05",
                                           "1", "2", "3", false}));
    EXPECT_EQ(v2.ValorAnterior.FechaFinCalculo, "30/11/2026 08:00:04");
    EXPECT_TRUE(v2.EsPositivo);
    EXPECT_TRUE(v2.UsaValRefMin);
    EXPECT_FALSE(v2.UsaValRefMax);
    EXPECT_EQ(v2.IdentificadorUnico, "ID-V2");
}

// The service echoes the panel it was asked for into each indicator: what the client wrote in
// element order comes back whole, special characters included.
TEST_F(ServiceContractTest, PanelIsEchoedInElementOrder)
{
    client.login->LoginApertura("INST-1", "ana", encrypted("secreto"));
    const TRoPanel asked{"Diario", false, "Empresa <&> \"x\"", "alguien 'más'", {"Ventas", false}};
    const RoListaIndicador indicators = client.boards->ObtenerListaIndicador(asked);
    ASSERT_EQ(indicators.size(), 2u);
    for (const TRoIndicador& indicator : indicators) EXPECT_EQ(indicator.Panel, asked);
}

// A Fault reaches the caller as its faultstring alone.
TEST_F(ServiceContractTest, FaultRaisesItsFaultStringAlone)
{
    try {
        client.login->LoginApertura("INST-1", "ana", encrypted("mala"));
        FAIL() << "no fault";
    } catch (const ESoapFault& e) {
        EXPECT_EQ(e.Message(), "Usuario o contraseña no válidos");
    }
    try {
        client.boards->ObtenerListaPanel({"No existe", true});
        FAIL() << "no fault";
    } catch (const ESoapFault& e) {
        EXPECT_EQ(e.Message(), "Debe iniciar la sesión con LoginApertura");
    }
}

TEST(ServiceConnection, ClosedPortRaisesTheConnectionText)
{
    Client client("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/Apertura");
    try {
        client.login->LoginApertura("INST-1", "ana", "x");
        FAIL() << "connected";
    } catch (const EServiceConnectionError& e) {
        EXPECT_EQ(e.Message(), "A connection with the server could not be established");
    }
}

// An https address speaks TLS: a plain HTTP service on the other end is a failed connect.
TEST(ServiceConnection, HttpsSpeaksTls)
{
    TableroProcess service(SampleData());
    Client client("https://127.0.0.1:" + std::to_string(service.port()) + "/Apertura");
    // The service waits for an HTTP head that never comes, so the handshake ends by the connect bound.
    client.channel.setTimeouts(std::chrono::milliseconds(800), std::chrono::milliseconds(2000));
    try {
        client.login->Version();
        FAIL() << "a plain HTTP service answered over TLS";
    } catch (const EServiceConnectionError& e) {
        EXPECT_EQ(e.Message(), "A connection with the server could not be established");
    }
}

// With no address a call goes to the default target and the address stays empty afterwards.
TEST(ServiceConnection, DefaultTargetIsForOneCallOnly)
{
    Client client("");
    client.channel.setTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(2000));
    try {
        client.login->Version();
    } catch (const EServiceError&) {
        // nothing listens on 9099 here, or something else does: either way the call was made
    }
    EXPECT_EQ(client.channel.TargetURL(), "");
}

// An address of blanks only is no address: the call goes to the default target as with none, and
// the address is left as it was given.
TEST(ServiceConnection, ABlankAddressCallsTheDefaultTarget)
{
    Client client("  \t ");
    client.channel.setTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(2000));
    try {
        client.login->Version();
    } catch (const EServiceConnectionError&) {
        // nothing listens on the default target here
    } catch (const EServiceResponseError&) {
        // something else listens there: the call was made all the same
    }
    EXPECT_EQ(client.channel.TargetURL(), "  \t ");
}

// Answers the client cannot use end in a clear error, never in a result.
TEST(ServiceBadAnswers, MalformedTruncatedHttpErrorAndTimeOut)
{
    TableroProcess service(SampleData(), {"--break", "Version=malformed", "--break", "ObtenerListaTablero=truncated",
                                          "--break", "LogoutApertura=http-error", "--delay", "ObtenerListaPanel=5000",
                                          "--fail", "ObtenerListaIndicador=Texto <propio> del servicio"});
    Client client(service.url());
    // Time enough for every answer of a loaded machine; the short time-out only for the delayed call.
    client.channel.setTimeouts(std::chrono::milliseconds(10000), std::chrono::milliseconds(10000));
    client.login->LoginApertura("INST-1", "ana", encrypted("secreto"));

    EXPECT_THROW(client.login->Version(), EServiceResponseError);
    EXPECT_THROW(client.boards->ObtenerListaTablero(), EServiceResponseError);
    try {
        client.login->LogoutApertura();
        FAIL();
    } catch (const EServiceResponseError& e) {
        EXPECT_EQ(e.Message(), "The server answered with HTTP status 503");
    }
    client.channel.setTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(600));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(client.boards->ObtenerListaPanel({"Ventas", true}), EServiceTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4000)) << "the answer was awaited";
    client.channel.setTimeouts(std::chrono::milliseconds(10000), std::chrono::milliseconds(10000));
    try {
        client.boards->ObtenerListaIndicador({});
        FAIL();
    } catch (const ESoapFault& e) {
        EXPECT_EQ(e.Message(), "Texto <propio> del servicio");
    }
}

// A peer that announces and streams an answer beyond the bound is cut off as it sends.
TEST(ServiceBadAnswers, OversizedAnswerIsRefused)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::thread peer = kv::TestThread([listener] {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) return;   // the test ended before its client came
        char buffer[4096];
        ::recv(fd, buffer, sizeof buffer, 0);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 40000000\r\n\r\n";
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        const std::string chunk(64 * 1024, ' ');
        for (int i = 0; i < 600; ++i)
            if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) break;
        ::close(fd);
    });
    // However the test is left, the peer is let go and joined: a joinable std::thread that is
    // destroyed ends the whole test program.
    kv::AtScopeEnd releasePeer{[&] {
        ::shutdown(listener, SHUT_RDWR);
        peer.join();
        ::close(listener);
    }};
    Client client("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/Apertura");
    try {
        client.login->Version();
        ADD_FAILURE() << "an oversized answer was taken";
    } catch (const EServiceResponseError& e) {
        EXPECT_EQ(e.Message(), "The server's answer is too large");
    }
}

TEST(SoapMessageTest, AnswersThatAreNoEnvelopeAreRefused)
{
    SoapMessage message;
    message.InitializeRequestMessage(kLibraryName, "Login", "Version");
    for (const char* text : {"", "no xml", "<a/>", "<E:Envelope xmlns:E='e'><E:Body/></E:Envelope>",
                             "<E:Envelope xmlns:E='e'><E:Body><OtherResponse/></E:Body></E:Envelope>"})
        EXPECT_THROW(message.ReadResponse(text), EServiceResponseError) << text;
    message.ReadResponse("<E:Envelope xmlns:E='e'><E:Body><N:VersionResponse xmlns:N='n'><Version>2</Version>"
                         "</N:VersionResponse></E:Body></E:Envelope>");
    EXPECT_STREQ(message.Result("Version").child_value(), "2");
    EXPECT_THROW(message.Result("Otro"), EServiceResponseError);
}

} // namespace
} // namespace kv::dashboard
