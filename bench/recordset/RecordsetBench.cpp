// Recordset persistence and hex recordset text of a 100,000-row recordset against memcpy.

#include "platform/db/HexText.h"
#include "runtime/data/Recordset.h"

#include "bench/common/BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;

// Ten fields of the kinds a query result carries: integers, texts, money, floats, dates, flags,
// decimals and a small binary value; every tenth text is Null.
kv::RecordsetRef makeRecordset()
{
    // Each of the ten fields is appended in the same order as the values that LoadRow receives
    // below, so each Variant lands in the field at its position.
    auto rs = kv::Recordset::Create();
    // Every field except Id takes these flags; Id is the key column and is not nullable.
    const int editable = kv::adFldUpdatable | kv::adFldIsNullable;
    rs->Fields().Append("Id", kv::adInteger, 0, kv::adFldUpdatable | kv::adFldKeyColumn);
    rs->Fields().Append("Codigo", kv::adVarChar, 20, editable);
    rs->Fields().Append("Nombre", kv::adVarWChar, 60, editable);
    rs->Fields().Append("Importe", kv::adCurrency, 0, editable);
    rs->Fields().Append("Precio", kv::adDouble, 0, editable);
    rs->Fields().Append("Alta", kv::adDate, 0, editable);
    rs->Fields().Append("Activo", kv::adBoolean, 0, editable);
    rs->Fields().Append("Total", kv::adBigInt, 0, editable);
    kv::FieldDef decimal{"Saldo", kv::adDecimal, 16, 18, 4, editable, {}};
    rs->Fields().Append(decimal);
    rs->Fields().Append("Firma", kv::adVarBinary, 16, editable);
    rs->Open();
    for (int i = 0; i < kRows; ++i) {
        // The codes run from C100000 to C199999, always seven characters, well inside the field's
        // width of 20.
        std::string code = "C" + std::to_string(100000 + i);
        std::string signature(8, '\0');
        // Each signature byte is (i >> 3b) ^ 37b cut to a char, so neighbouring rows differ. For
        // example, row 8 has byte 1 equal to (8 >> 3) ^ 37 = 1 ^ 37 = 36.
        for (int b = 0; b < 8; ++b) signature[b] = char((i >> (b * 3)) ^ (b * 37));
        rs->LoadRow(std::vector<kv::Variant>{
            kv::Variant(i),
            kv::Variant(code),
            i % 10 == 0 ? kv::Variant::null() : kv::Variant("Cliente número " + std::to_string(i) + " de Córdoba"),
            kv::Variant(kv::Currency::fromDouble(i * 1.25)),
            kv::Variant(i / 7.0),
            kv::Variant::fromDate(45000.0 + i % 3650 + 0.5),
            kv::Variant(i % 3 == 0),
            kv::Variant(std::int64_t(i) * 1000003),
            kv::Variant(kv::Decimal::fromInt64(i * 12345LL).rescaled(4)),
            kv::Variant::bytes(signature)});
    }
    return rs;
}

// This is a function-local static, so the recordset is built once, on first use, and shared by
// every benchmark and by main.
const kv::RecordsetRef& recordset()
{
    static const kv::RecordsetRef rs = makeRecordset();
    return rs;
}

const std::string& persisted()
{
    // The persisted bytes are the input to Open and HexEncode, and their size is the byte count
    // behind every throughput figure.
    static const std::string bytes = recordset()->SaveToBytes();
    return bytes;
}

const std::string& hexText()
{
    // Both decode benchmarks read this cached hex text, so neither times the encoding.
    static const std::string hex = kv::TextToHex(persisted());
    return hex;
}

void setBytes(benchmark::State& state)
{
    // Every benchmark counts the persisted size, even the hex ones, so their MB/s figures stay
    // comparable with memcpy's.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * persisted().size()));
}

void BM_Memcpy(benchmark::State& state)
{
    // The target is allocated outside the loop, so only the copy itself is timed.
    std::string target(persisted().size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), persisted().data(), persisted().size());
        benchmark::DoNotOptimize(target.data());
        // Without DoNotOptimize and ClobberMemory, the compiler could drop a copy whose result is
        // never read.
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    for (auto _ : state) {
        // Each iteration serializes anew, and the allocation of the result string is timed with
        // it.
        std::string bytes = recordset()->SaveToBytes();
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        kv::RecordsetRef rs = kv::Recordset::FromBytes(persisted());
        benchmark::DoNotOptimize(rs.get());
    }
    setBytes(state);
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_HexEncode(benchmark::State& state)
{
    for (auto _ : state) {
        std::string hex = kv::TextToHex(persisted());
        benchmark::DoNotOptimize(hex.data());
    }
    setBytes(state);
}
BENCHMARK(BM_HexEncode)->Unit(benchmark::kMillisecond);

void BM_HexDecode(benchmark::State& state)
{
    for (auto _ : state) {
        std::string bytes = kv::HexToText(hexText());
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state);
}
BENCHMARK(BM_HexDecode)->Unit(benchmark::kMillisecond);

void BM_HexDecodeStrict(benchmark::State& state)
{
    for (auto _ : state) {
        kv::HexDecoding decoded = kv::DecodeHexStrict(hexText());
        benchmark::DoNotOptimize(decoded.bytes.data());
    }
    setBytes(state);
}
BENCHMARK(BM_HexDecodeStrict)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The round-trip check also fills all three static caches before any benchmark runs, so no
    // timing loop pays for building them. It fails when a decode or a save of the loaded bytes
    // differs.
    if (kv::HexToText(hexText()) != persisted() || kv::Recordset::FromBytes(persisted())->SaveToBytes() != persisted()) {
        std::cerr << "the benchmark recordset does not round-trip\n";
        return 1;
    }
    std::cout << "recordset: " << kRows << " rows, " << persisted().size() << " persisted bytes, "
              << hexText().size() << " hex digits\n";
    kv::bench::RatioReporter reporter;
    kv::bench::RunBenchmarks(argc, argv, reporter);

    const double bytes = double(persisted().size());
    const double base = reporter.Nanos("BM_Memcpy");
    std::cout << std::fixed << std::setprecision(1);
    for (const auto& [name, nanos] : reporter.AllNanos()) {
        // A zero time is skipped to avoid dividing by it.
        if (nanos <= 0) continue;
        // Dividing bytes by nanoseconds and multiplying by 1e3 gives MB/s. For example, 50,000,000
        // bytes in 10,000,000 ns gives 5,000 MB/s.
        std::cout << std::setw(20) << std::left << name << std::right << std::setw(10) << bytes / nanos * 1e3
                  << " MB/s";
        // The ratio to memcpy is printed only when memcpy's time was recorded.
        if (base > 0) std::cout << std::setw(10) << nanos / base << "x memcpy";
        std::cout << "\n";
    }
    return 0;
}
