// One fetch of the indicator thread (log-on, 20 boards x 5 panels x 10 indicators, log-off: 122
// SOAP calls) from the dashboard service stand-in served in process on loopback, against a
// baseline measured in the same run: the same 1000 rows made from indicators already in memory and
// compressed as the viewer receives them. Aim: a whole fetch under 0.5 s.

#include "bench/common/BenchReport.h"
#include "dashboard/fetch/ThConsultaValoresIndicadores.h"
#include "dashboard/service/ServiceTypes.h"
#include "outside/dashboard/HttpServer.h"
#include "outside/dashboard/TableroService.h"
#include "platform/crypto/EncryptText.h"
#include "platform/db/RecordsetTransfer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <openssl/pem.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

using namespace kv;
using namespace std::chrono_literals;

// 20 x 5 x 10 = 1000 indicators; BM_BaselineRowsInMemory builds the same count from this product.
constexpr int kBoards = 20, kPanels = 5, kIndicators = 10;

// The text value is n * 1000 + 7, so value(3) holds "3007". An odd n gets ">" in the variation
// field and an even n gets "<".
tablero::Valor value(int n)
{
    return {std::to_string(n * 1000 + 7), "NUMERO", "%.0n", n % 2 ? ">" : "<", "01/12/2026 08:00:00",
            "01/12/2026 08:00:05", "1", "2", "3", true};
}

// The key matches the one BM_Fetch passes. Each code reads "I<board>-<panel>-<indicator>", panels
// alternate between two company names, and each previous value is value(i + 1).
tablero::TableroData benchData()
{
    tablero::TableroData data;
    data.llave = "BENCH/001";
    data.usuarios.push_back(tablero::MakeUsuario("ana", "secreto", 1000));
    for (int b = 0; b < kBoards; ++b) {
        tablero::Tablero board{"Tablero " + std::to_string(b), true, {}};
        for (int p = 0; p < kPanels; ++p) {
            tablero::Panel panel{"Panel " + std::to_string(p), "Empresa " + std::to_string(p % 2), "", true, {}};
            for (int i = 0; i < kIndicators; ++i) {
                tablero::Indicador indicador;
                indicador.codigo = "I" + std::to_string(b) + "-" + std::to_string(p) + "-" + std::to_string(i);
                indicador.nombre = "Indicador " + indicador.codigo;
                indicador.descripcion = "Definición del indicador " + indicador.codigo;
                indicador.actual = value(i);
                indicador.anterior = value(i + 1);
                panel.indicadores.push_back(indicador);
            }
            board.paneles.push_back(std::move(panel));
        }
        data.tableros.push_back(std::move(board));
    }
    return data;
}

// A key pair in a temporary folder (the private key owner-only) and the service on an ephemeral port.
class BenchService {
public:
    BenchService()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvfetchbench.XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        publicKey_ = folder_ / "public.pem";
        const auto privateKey = folder_ / "private.pem";
        EVP_PKEY* key = EVP_RSA_gen(2048);
        FILE* pub = std::fopen(publicKey_.c_str(), "w");
        // Opened through open with mode 0600, so the private key file is owner-only from creation.
        // The service is given its path, and password() encrypts with the public key.
        FILE* priv = ::fdopen(::open(privateKey.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), "w");
        if (!key || !pub || !priv || PEM_write_PUBKEY(pub, key) != 1 ||
            PEM_write_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
            throw std::runtime_error("cannot make the bench keys");
        std::fclose(pub);
        std::fclose(priv);
        EVP_PKEY_free(key);
        service_ = std::make_unique<tablero::TableroService>(benchData(), privateKey);
        server_ = std::make_unique<tablero::HttpServer>(*service_);
        // Port 0 lets the system pick a free port, which Listen returns for url().
        port_ = server_->Listen(0);
        // Run goes on its own thread so the fetches made from the benchmarks can reach it.
        serving_ = std::thread([this] { server_->Run(); });
    }
    ~BenchService()
    {
        // Stopped and joined before the folder and its keys are removed.
        server_->Stop();
        serving_.join();
        std::filesystem::remove_all(folder_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/Apertura"; }
    std::string password() const { return EncryptText("secreto", publicKey_); }

private:
    std::filesystem::path folder_, publicKey_;
    std::unique_ptr<tablero::TableroService> service_;
    std::unique_ptr<tablero::HttpServer> server_;
    std::uint16_t port_ = 0;
    std::thread serving_;
};

// Set by main only while its BenchService lives, which covers every BM_Fetch run.
BenchService* service = nullptr;

void BM_Fetch(benchmark::State& state)
{
    // One fetch thread for the whole run; each iteration resumes it and waits for its turn.
    dashboard::ThConsultaValoresIndicadores thread(true, service->url(), "BENCH/001", "ana", service->password());
    for (auto _ : state) {
        thread.Resume();
        // A failure, or a minute without a turn, ends the case with an error. The reporter then
        // keeps no time for it, so main prints neither the ratio nor the aim.
        if (!thread.WaitForTurn(60s) || !thread.Success()) {
            state.SkipWithError("the fetch failed");
            return;
        }
        benchmark::DoNotOptimize(thread.ValuesAsText());
    }
}
// Only the five repetitions' aggregates reach the reporter, which keeps their median.
BENCHMARK(BM_Fetch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BaselineRowsInMemory(benchmark::State& state)
{
    std::vector<dashboard::TRoIndicador> indicators;
    // The 1000 indicators are built before the timed loop, so only making the rows and the text is
    // measured.
    for (int n = 0; n < kBoards * kPanels * kIndicators; ++n) {
        dashboard::TRoIndicador i;
        i.Codigo = "I" + std::to_string(n);
        i.Nombre = "Indicador " + i.Codigo;
        i.Descipcion = "Definición del indicador " + i.Codigo;
        i.Panel = {"Panel", true, "Empresa", "ana", {"Tablero", true}};
        const tablero::Valor v = value(n);
        i.Valor = {v.valor, v.tipo, v.formato, v.variacion, v.inicio, v.fin, v.minimo, v.medio, v.maximo, true};
        i.ValorAnterior = i.Valor;
        indicators.push_back(std::move(i));
    }
    for (auto _ : state) {
        const RecordsetRef values = dashboard::NewIndicatorRecordset();
        for (const auto& i : indicators) dashboard::AddIndicatorRow(*values, i);
        benchmark::DoNotOptimize(RecordsetToText(values, true));
    }
}
BENCHMARK(BM_BaselineRowsInMemory)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchService running;
    service = &running;
    kv::bench::RatioReporter reporter;
    kv::bench::RunBenchmarks(argc, argv, reporter);
    kv::bench::PrintRatio(std::cout, reporter, "fetch of 1000 indicators over loopback", "BM_Fetch",
                          "BM_BaselineRowsInMemory", 0);
    // Without this check, a filtered or failed fetch would read 0, which is under any aim.
    if (reporter.Nanos("BM_Fetch") > 0)
        kv::bench::PrintAim(std::cout, "fetch of 20 boards x 5 panels x 10 indicators", reporter.Nanos("BM_Fetch") / 1e6, 500);
    // Cleared before running is destroyed, so the pointer never outlives the service.
    service = nullptr;
    return 0;
}
