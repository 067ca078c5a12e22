// One sign-on: up to three tries against a server that raises, one against a server that answers,
// and the status read afterwards decides the message.

#include "LogueoFixture.h"

namespace kv::launcher::testing {
namespace {

using LogOnTries = LogueoTest;

// Drives TLogueo::LogOn against ScriptedLogOn servers and pins how many tries it makes and which
// message the status read afterwards chooses. A server that answers is asked once, whatever it
// answers; one that raises is called again, up to three calls, and the last raised text ends the
// anomaly message. The out message is replaced on every path and emptied on success, and Server()
// stays set only when the sign-on succeeds. Later cases cover the mode choosing the server's call,
// an unknown mode, a factory that cannot make the server, an unreadable status and the log line of
// a failure.
TEST_F(LogOnTries, AnsweringServerIsAskedOnceAndRaisingServerUpToThreeTimes)
{
    struct Case {
        const char* what;
        std::deque<LogOnOutcome> outcomes;
        std::int32_t status;
        int calls;
        bool signedOn;
        std::string message;
    };
    // Worked example: raising "uno" and "dos" and then answering true takes three calls and signs
    // on. Three raises end with "(tres)" after the anomaly text and its line break.
    const std::vector<Case> cases{
        {"false once", {LogOnOutcome::answers(false)}, 7, 1, false, "Servidor inválido."},
        {"raises twice, then answers",
         {LogOnOutcome::raises("uno"), LogOnOutcome::raises("dos"), LogOnOutcome::answers(true)}, 0, 3, true, ""},
        {"raises three times",
         {LogOnOutcome::raises("uno"), LogOnOutcome::raises("dos"), LogOnOutcome::raises("tres")}, 0, 3, false,
         "Se detectó una anomalía en la conexión con el Servidor. \r\n(tres)"},
        {"status without text", {LogOnOutcome::answers(false)}, 3, 1, false, "Servidor no disponible (3)"},
        {"busy", {LogOnOutcome::answers(false)}, 2, 1, false, "El servidor se encuentra ocupado."},
        {"no access", {LogOnOutcome::answers(false)}, 14, 1, false, "No posee acceso al proceso."},
    };
    for (const auto& c : cases) {
        server = std::make_shared<ScriptedLogOn>();
        server->outcomes = c.outcomes;
        server->status = c.status;
        auto logueo = makeLogueo();
        // Starts non-empty so each case shows that the message is replaced, not appended to.
        std::string message = "viejo";
        EXPECT_EQ(logueo->LogOn(0, false, "ana", "clave", "EMP01", 1, 2, message), c.signedOn) << c.what;
        EXPECT_EQ(server->logOnCalls, c.calls) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(logueo->Server() != nullptr, c.signedOn) << c.what;
    }
}

// A refusal whose status has no text of its own shows the server's status text (a wrong password
// is not an unavailable server); only when the server gives none either is it "Servidor no
// disponible (N)". A status with a text of its own keeps it.
TEST_F(LogOnTries, StatusWithoutATextShowsTheServersText)
{
    struct Case { std::int32_t status; std::string serverText; std::string message; };
    // Status 7 shows its own text even though the server gave one. A server text of only blanks
    // counts as none.
    const std::vector<Case> cases{
        {3, "Usuario o clave no válidos.", "Usuario o clave no válidos."},
        {4, "No hay una sesión abierta del usuario en la empresa.",
         "No hay una sesión abierta del usuario en la empresa."},
        {3, "", "Servidor no disponible (3)"},
        {3, "  ", "Servidor no disponible (3)"},
        {7, "Otro texto del servidor", "Servidor inválido."},
    };
    for (const auto& c : cases) {
        server = std::make_shared<ScriptedLogOn>();
        server->outcomes = {LogOnOutcome::answers(false)};
        server->status = c.status;
        server->statusText = c.serverText;
        auto logueo = makeLogueo();
        std::string message;
        EXPECT_FALSE(logueo->LogOn(0, false, "ana", "clave", "EMP01", 0, 0, message));
        EXPECT_EQ(message, c.message) << c.status << " " << c.serverText;
    }
}

TEST_F(LogOnTries, ModeChoosesTheServersSignOnCall)
{
    struct Case { std::int32_t mode; const char* method; std::string company; };
    // Mode 0 calls LogOn with the company; modes 1 and 2 call the variants with an empty company.
    // All three carry the installation key from parameter 1, the title and owner window given to
    // makeLogueo, and the two integers.
    for (const auto& c : std::vector<Case>{{0, "LogOn", "EMP01"}, {1, "LogOnVariant1", ""}, {2, "LogOnVariant2", ""}}) {
        server = std::make_shared<ScriptedLogOn>();
        auto logueo = makeLogueo();
        std::string message;
        ASSERT_TRUE(logueo->LogOn(c.mode, true, "ana", "clave", "EMP01", 4, 9, message)) << c.method;
        const LogOnCall& call = server->lastCall;
        EXPECT_EQ(call.method, c.method);
        EXPECT_EQ(call.installationId, InstallationKey);
        EXPECT_TRUE(call.accountFlag);
        EXPECT_EQ(call.user, "ana");
        EXPECT_EQ(call.password, "clave");
        EXPECT_EQ(call.company, c.company);
        EXPECT_EQ(call.programTitle, "Kovex");
        EXPECT_EQ(call.ownerWindow, 77);
        EXPECT_EQ(call.first, 4);
        EXPECT_EQ(call.second, 9);
        // The integers passed to LogOn are kept on the session as the selected and preset values.
        EXPECT_EQ(logueo->SelectedInteger(), 4);
        EXPECT_EQ(logueo->PresetInteger(), 9);
    }
}

TEST_F(LogOnTries, UnknownModeAsksNothingAndFails)
{
    server->status = 0;
    auto logueo = makeLogueo();
    std::string message;
    // Mode 3 matches no call, so the server is never asked and the message is built from the
    // status, 0 here.
    EXPECT_FALSE(logueo->LogOn(3, false, "ana", "clave", "EMP01", 0, 0, message));
    EXPECT_EQ(server->logOnCalls, 0);
    EXPECT_EQ(message, "Servidor no disponible (0)");
    EXPECT_EQ(logueo->Server(), nullptr);
}

TEST_F(LogOnTries, ServerThatCannotBeMadeGivesTheCreationMessage)
{
    // The fixture's factory raises with this text, so the server is never reached. The message
    // wraps the raised text after a fixed prefix and a line break.
    factoryError = "Clase no registrada";
    auto logueo = makeLogueo();
    std::string message;
    EXPECT_FALSE(logueo->LogOn(0, false, "ana", "clave", "EMP01", 0, 0, message));
    EXPECT_EQ(message, "Se detectó una falla durante el acceso al sistema. \r\n"
                       "No fue posible crear instancia de logueo (Clase no registrada)");
    EXPECT_EQ(server->logOnCalls, 0);
}

TEST_F(LogOnTries, UnreadableStatusAsksForAClientUpdate)
{
    // When reading the status raises, the session records status 10 and asks for a newer client
    // instead of showing a server message.
    server->statusRaises = true;
    auto logueo = makeLogueo();
    std::string message;
    EXPECT_FALSE(logueo->LogOn(0, false, "ana", "clave", "EMP01", 0, 0, message));
    EXPECT_EQ(logueo->Status(), 10);
    EXPECT_EQ(message, "Actualizar versión de plataforma cliente.");
    EXPECT_EQ(logueo->Server(), nullptr);
}

TEST_F(LogOnTries, FailureMessageIsLoggedAsExceptionOnOneLine)
{
    server->outcomes = {LogOnOutcome::raises("caído")};
    auto logueo = makeLogueo();
    std::string message;
    logueo->LogOn(0, false, "ana", "secreto", "EMP01", 0, 0, message);
    // The log keeps the message on one line: its "\r\n" shows as two blanks, giving three blanks
    // after the period. The password passed to LogOn is not in the log.
    EXPECT_TRUE(logHas("#EXCEP | Se detectó una anomalía en la conexión con el Servidor.   (caído)"));
    EXPECT_FALSE(logHas("secreto"));
}

TEST_F(LogOnTries, StatusTextOfTheServerIsKept)
{
    server->status = 0;
    server->statusText = "Conectado";
    auto logueo = makeLogueo();
    std::string message;
    // On success the status and its text are still read and kept, while the out message is
    // emptied.
    ASSERT_TRUE(logueo->LogOn(0, false, "ana", "clave", "EMP01", 0, 0, message));
    EXPECT_EQ(logueo->Status(), 0);
    EXPECT_EQ(logueo->StatusText(), "Conectado");
    EXPECT_EQ(message, "");
}

} // namespace
} // namespace kv::launcher::testing
