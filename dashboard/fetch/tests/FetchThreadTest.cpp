// The fetch thread against a real kvtablerod: one fetch per resume, the rows of the walk, the
// company filter, the failures the viewer shows, and the turn between viewer and worker.

#include "dashboard/fetch/ThConsultaValoresIndicadores.h"
#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/crypto/EncryptText.h"
#include "platform/db/RecordsetTransfer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace kv::dashboard {
namespace {

using namespace std::chrono_literals;
using tablero::testing::ClosedPort;
using tablero::testing::SampleData;
using tablero::testing::TableroProcess;
using tablero::testing::TestKeys;
using tablero::testing::UserElement;

std::unique_ptr<ThConsultaValoresIndicadores> makeThread(const std::string& url, std::string_view password = "secreto")
{
    return std::make_unique<ThConsultaValoresIndicadores>(true, url, "INST-1", "ana",
                                                          EncryptText(password, TestKeys().publicKey));
}

// Resumes for one fetch and waits for the viewer's turn again.
void fetchOnce(ThConsultaValoresIndicadores& thread)
{
    thread.Resume();
    ASSERT_TRUE(thread.WaitForTurn(30s)) << "the fetch did not end";
}

// The "board/panel/code" of every row, in order.
std::vector<std::string> rows(const ThConsultaValoresIndicadores& thread)
{
    std::vector<std::string> out;
    const RecordsetRef values = TextToRecordset(thread.ValuesAsText(), true);
    for (values->MoveFirst(); !values->Eof(); values->MoveNext())
        out.push_back(values->Value("NombreTablero").toString() + "/" + values->Value("NombrePanel").toString() + "/" +
                      values->Value("CodigoIndicador").toString());
    return out;
}

TEST(FetchThread, RowsFollowTheWalkOfBoardsPanelsAndIndicators)
{
    TableroProcess service(SampleData());
    auto thread = makeThread(service.url());
    EXPECT_TRUE(thread->Suspended());
    fetchOnce(*thread);
    EXPECT_TRUE(thread->Success()) << thread->ErrorText();
    EXPECT_EQ(thread->ErrorText(), "");
    EXPECT_GT(thread->FetchTime(), 0);
    EXPECT_EQ(rows(*thread), (std::vector<std::string>{"Ventas/Diario/V1", "Ventas/Diario/V2", "Ventas/Mensual/V3",
                                                       "Finanzas/Caja/F1"}));
    const RecordsetRef values = thread->Values();
    values->MoveFirst();
    values->MoveNext();
    EXPECT_EQ(values->Value("NombreIndicador").toString(), "Devoluciones <netas> & más");
    EXPECT_EQ(values->Value("Variacion").toString(), "F");
}

// The filter keeps the panels of the company whatever its case, and skips the others.
TEST(FetchThread, CompanyFilterIgnoresCase)
{
    TableroProcess service(SampleData());
    auto thread = makeThread(service.url());
    struct Case { const char* filter; std::vector<std::string> rows; };
    for (const Case& c : std::vector<Case>{
             {"acme s.a.", {"Ventas/Diario/V1", "Ventas/Diario/V2", "Finanzas/Caja/F1"}},
             {"OTRA LTDA.", {"Ventas/Mensual/V3"}},
             {"Nadie", {}},
             {"", {"Ventas/Diario/V1", "Ventas/Diario/V2", "Ventas/Mensual/V3", "Finanzas/Caja/F1"}}}) {
        thread->setCompanyFilter(c.filter);
        fetchOnce(*thread);
        EXPECT_TRUE(thread->Success()) << thread->ErrorText();
        EXPECT_EQ(rows(*thread), c.rows) << c.filter;
    }
}

TEST(FetchThread, NoBoardsIsAnEmptySuccessfulFetch)
{
    TableroProcess service("<tablero-de-control llave='INST-1'>" + UserElement("ana", "secreto") + "</tablero-de-control>");
    auto thread = makeThread(service.url());
    fetchOnce(*thread);
    EXPECT_TRUE(thread->Success()) << thread->ErrorText();
    EXPECT_TRUE(rows(*thread).empty());
}

TEST(FetchThread, UnreachableServiceGivesTheConnectionText)
{
    auto thread = makeThread("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/Apertura");
    fetchOnce(*thread);
    EXPECT_FALSE(thread->Success());
    EXPECT_EQ(thread->ErrorText(), "No es posible establecer una conexión con el servidor");
}

// A log-on refused as unreachable is tried exactly once more. The service fails the first three
// log-ons: the first fetch spends two of them and fails; the second spends the third and succeeds
// on its second try.
TEST(FetchThread, ConnectionFailureAtLogOnIsTriedTwiceInAll)
{
    TableroProcess service(SampleData(), {"--fail", "LoginApertura:3=A connection with the server could not be established"});
    auto thread = makeThread(service.url());
    fetchOnce(*thread);
    EXPECT_FALSE(thread->Success());
    EXPECT_EQ(thread->ErrorText(), "No es posible establecer una conexión con el servidor");
    fetchOnce(*thread);
    EXPECT_TRUE(thread->Success()) << thread->ErrorText();
    EXPECT_EQ(rows(*thread).size(), 4u);
}

// Another log-on error is not retried; the list calls decide, and their Fault is the error text.
TEST(FetchThread, OtherLogOnErrorsAreLeftToTheListCalls)
{
    TableroProcess service(SampleData(), {"--fail", "LoginApertura:1=Usuario o contraseña no válidos"});
    auto thread = makeThread(service.url());
    fetchOnce(*thread);
    EXPECT_FALSE(thread->Success());
    EXPECT_EQ(thread->ErrorText(), "Debe iniciar la sesión con LoginApertura");
    fetchOnce(*thread);   // the single failure is spent: the next fetch logs on
    EXPECT_TRUE(thread->Success()) << thread->ErrorText();
}

// Each resume is one fetch: the service fails the board list twice, so exactly the third resume
// succeeds, and each fetch stamps a later time.
TEST(FetchThread, EachResumeRunsOneFetch)
{
    TableroProcess service(SampleData(), {"--fail", "ObtenerListaTablero:2=Sin tableros por ahora"});
    auto thread = makeThread(service.url());
    TDateTime last = 0;
    for (bool expected : {false, false, true, true}) {
        fetchOnce(*thread);
        EXPECT_EQ(thread->Success(), expected);
        EXPECT_EQ(thread->ErrorText(), expected ? "" : "Sin tableros por ahora");
        EXPECT_GE(thread->FetchTime(), last);
        last = thread->FetchTime();
    }
}

TEST(FetchThread, BadAnswersAndBlankDatesFailTheFetch)
{
    const std::string blankDate = [] {
        std::string data = SampleData();
        const std::string from = "inicio=\"01/12/2026 08:00:00\"";
        data.replace(data.find(from), from.size(), "inicio=\"\"");
        return data;
    }();
    struct Case { std::string data; std::vector<std::string> arguments; std::string error; };
    for (const Case& c : std::vector<Case>{
             {SampleData(), {"--break", "ObtenerListaPanel=malformed"}, "The server's answer is not valid XML: "},
             {SampleData(), {"--break", "ObtenerListaIndicador=truncated"}, "The server's answer is truncated"},
             {blankDate, {}, "'' is not a valid date and time"}}) {
        TableroProcess service(c.data, c.arguments);
        auto thread = makeThread(service.url());
        fetchOnce(*thread);
        EXPECT_FALSE(thread->Success());
        EXPECT_FALSE(thread->ErrorText().empty());
        EXPECT_EQ(thread->ErrorText().substr(0, c.error.size()), c.error) << thread->ErrorText();
    }
}

TEST(FetchThread, TimedOutCallFailsTheFetch)
{
    TableroProcess service(SampleData(), {"--delay", "ObtenerListaTablero=3000"});
    auto thread = makeThread(service.url());
    thread->setTimeouts(2s, 500ms);
    fetchOnce(*thread);
    EXPECT_FALSE(thread->Success());
    EXPECT_EQ(thread->ErrorText(), "The server did not answer within 500 ms");
}

// Holds the service still (stopped, its socket still taking connections) for the scope, so a fetch
// surely runs while the test looks at it, however slow the machine.
class HeldService {
public:
    explicit HeldService(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
    ~HeldService() { release(); }
    HeldService(const HeldService&) = delete;
    HeldService& operator=(const HeldService&) = delete;
    void release()
    {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
        pid_ = 0;
    }

private:
    pid_t pid_;
};

// The viewer reads only on its turn; during a fetch every accessor refuses.
TEST(FetchThread, DataIsReadOnlyOnTheViewersTurn)
{
    TableroProcess service(SampleData());
    auto thread = makeThread(service.url());
    HeldService held(service.pid());
    thread->Resume();
    EXPECT_FALSE(thread->Suspended());
    EXPECT_THROW(thread->ValuesAsText(), std::logic_error);
    EXPECT_THROW(thread->Success(), std::logic_error);
    EXPECT_THROW(thread->setCompanyFilter("x"), std::logic_error);
    EXPECT_THROW(thread->Resume(), std::logic_error);
    held.release();
    ASSERT_TRUE(thread->WaitForTurn(30s));
    EXPECT_TRUE(thread->Success()) << thread->ErrorText();
}

// A viewer that goes away mid-fetch does not wait for it, and leaves nothing behind that the
// worker still uses (AddressSanitizer watches the worker finish after the object is gone).
TEST(FetchThread, DestroyedMidFetchReturnsAtOnce)
{
    TableroProcess service(SampleData());
    auto thread = makeThread(service.url());
    HeldService held(service.pid());   // the fetch cannot end before the viewer goes
    thread->Resume();
    const auto started = std::chrono::steady_clock::now();
    thread.reset();
    // Far below the call's own 60 s bound, far above a loaded machine's delays.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    held.release();
    std::this_thread::sleep_for(500ms);   // the detached worker ends its cancelled call meanwhile
}

// The demo installation's data file, its key pair and its user: what the demo shows. The company
// filter folds case beyond ASCII ("Í" and "í").
TEST(FetchThread, DemoInstallationData)
{
    tablero::testing::TempFolder keys;
    const auto privateKey = keys.path() / "sibling-private.pem";
    std::filesystem::copy_file(KV_DEMO_KEYS "/sibling-private.pem", privateKey);
    std::filesystem::permissions(privateKey, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ifstream file(KV_DEMO_TABLEROS);
    const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TableroProcess service(data, {"--key", privateKey.string()});

    ThConsultaValoresIndicadores thread(true, service.url(), "DEMO01/001", "ana",
                                        EncryptText("demo", KV_DEMO_KEYS "/sibling-public.pem"));
    fetchOnce(thread);
    ASSERT_TRUE(thread.Success()) << thread.ErrorText();
    EXPECT_EQ(rows(thread).size(), 7u);   // the branch's panel is luis's
    thread.setCompanyFilter("DISTRIBUIDORA PACÍFICO S.A.");
    fetchOnce(thread);
    ASSERT_TRUE(thread.Success()) << thread.ErrorText();
    EXPECT_EQ(rows(thread), (std::vector<std::string>{"Comercial/Ventas/VTA-DIA", "Comercial/Ventas/VTA-MARGEN",
                                                      "Comercial/Ventas/VTA-ULTIMA", "Comercial/Cobranza/COB-VENCIDA",
                                                      "Operaciones/Inventario/INV-QUIEBRE",
                                                      "Operaciones/Inventario/INV-ESTADO"}));
}

TEST(FetchThread, CreatedRunningFetchesAtOnce)
{
    TableroProcess service(SampleData());
    ThConsultaValoresIndicadores thread(false, service.url(), "INST-1", "ana", EncryptText("secreto", TestKeys().publicKey));
    ASSERT_TRUE(thread.WaitForTurn(30s));
    EXPECT_TRUE(thread.Success()) << thread.ErrorText();
    EXPECT_EQ(thread.ServiceURL(), service.url());
}

} // namespace
} // namespace kv::dashboard
