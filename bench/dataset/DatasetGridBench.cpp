// A big read-only screen: 100,000 rows x 10 fields read from SQLite through Command, opened in a
// TClientDatasetBR, shown in a TDBGridBr offscreen, paged top to bottom with Page Down, then
// Ctrl+End and Ctrl+Down. Reports the open (Command fill + dataset open + the grid painted) against
// the bare Command fill measured in the same run, the time per page (key to painted and idle) and
// the process's resident memory before, during and after the scroll.
//
//     bench_dataset_grid [--rounds N (5)]
//
// Offscreen with the plain Unix event dispatcher (see bench/launcher/EventLoopIdle.h).

#include "bench/common/BenchReport.h"
#include "bench/launcher/EventLoopIdle.h"
#include "platform/dataset/TClientDatasetBR.h"
#include "platform/sql/InstallDialect.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "runtime/dataset/DataSource.h"
#include "uikit/grid/TDBGridBr.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kv::bench {
namespace {

constexpr int Rows = 100000;
constexpr double OpenAim = 1.3;
constexpr double PageAimMs = 16;
constexpr const char* Query =
    "Select Id, Codigo, Nombre, Importe, Alta, Ciudad, Cantidad, Precio, Activo, Nota From Grande";

void CreateTable(Connection& connection)
{
    connection.Execute("CREATE TABLE Grande (Id INTEGER, Codigo VARCHAR(20), Nombre VARCHAR(60), Importe DOUBLE, "
                       "Alta INTEGER, Ciudad VARCHAR(40), Cantidad INTEGER, Precio DOUBLE, Activo INTEGER, "
                       "Nota VARCHAR(80))");
    connection.Execute(
        "INSERT INTO Grande WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(Rows) +
        ") SELECT i, 'C' || i, 'Cliente número ' || i || ' de Córdoba', i * 1.25, 45000 + i % 3650, "
        "'Ciudad ' || (i % 97), i % 500, i * 0.5, i % 2, 'Nota del cliente ' || i FROM n");
}

// Resident memory of the process in KiB (VmRSS).
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return 0;
}

void Key(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&target, &release);
}

struct Screen {
    TClientDatasetBR dataSet;
    TDataSource source{&dataSet};
    std::unique_ptr<uikit::TDBGridBr> grid;
    ~Screen() { grid.reset(); }   // the grid reads the dataset until it goes
};

struct Round {
    double fill = 0;        // Command.Execute alone
    double open = 0;        // Command.Execute + dataset open + the grid shown, painted and idle
    double openFill = 0;    // the Command fill inside it
    double openDataSet = 0; // the dataset's part of it
    double openBind = 0;    // the grid made and bound to the dataset
    double openPaint = 0;   // the grid shown, painted and idle
    std::vector<double> pages;
    double ctrlEnd = 0, ctrlDown = 0;
    long rssBefore = 0, rssHalf = 0, rssAfter = 0;
    int pageCount = 0;
    bool ctrlEndMoved = false;
};

Round RunRound(Connection& connection)
{
    Round round;
    // Both fills start from a trimmed heap: the one that came second would otherwise find the
    // memory the first gave back and skip the page faults the other paid for.
    malloc_trim(0);
    round.fill = TimedMs([&] {
        RecordsetRef rows = Command(connection, Query).Execute();
        if (rows->RecordCount() != Rows) throw std::runtime_error("the bare fill missed rows");
    });
    malloc_trim(0);

    Screen screen;
    round.open = TimedMs([&] {
        RecordsetRef rows;
        round.openFill = TimedMs([&] { rows = Command(connection, Query).Execute(); });
        round.openDataSet = TimedMs([&] {
            screen.dataSet.setRecordset(rows);
            screen.dataSet.Open();
        });
        round.openBind = TimedMs([&] {
            screen.grid = std::make_unique<uikit::TDBGridBr>();
            screen.grid->setCanInsert(false);
            screen.grid->setCanDelete(false);
            screen.grid->setDataSource(&screen.source);
            screen.grid->resize(1000, 700);
        });
        round.openPaint = TimedMs([&] {
            screen.grid->show();
            WaitUntilPaintedAndIdle(screen.grid.get());
        });
    });
    if (screen.dataSet.RecordCount() != Rows) throw std::runtime_error("the dataset missed rows");
    uikit::TDBGridBr& grid = *screen.grid;
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    WaitUntilPaintedAndIdle(nullptr);

    round.rssBefore = ResidentKiB();
    while (screen.dataSet.RecNo() < Rows) {
        const int before = screen.dataSet.RecNo();
        round.pages.push_back(TimedMs([&] {
            Key(grid, Qt::Key_PageDown);
            WaitUntilPaintedAndIdle(grid.viewport());
        }));
        if (screen.dataSet.RecNo() <= before) throw std::runtime_error("Page Down did not move");
        if (round.rssHalf == 0 && screen.dataSet.RecNo() >= Rows / 2) round.rssHalf = ResidentKiB();
    }
    round.pageCount = static_cast<int>(round.pages.size());
    round.rssAfter = ResidentKiB();

    // Back to the top, then the two ways to the end a user tries.
    screen.dataSet.First();
    WaitUntilPaintedAndIdle(grid.viewport());
    round.ctrlEnd = TimedMs([&] {
        Key(grid, Qt::Key_End, Qt::ControlModifier);
        WaitUntilPaintedAndIdle(nullptr);
    });
    round.ctrlEndMoved = screen.dataSet.RecNo() != 1;
    round.ctrlDown = TimedMs([&] {
        Key(grid, Qt::Key_Down, Qt::ControlModifier);
        WaitUntilPaintedAndIdle(grid.viewport());
    });
    if (screen.dataSet.RecNo() != Rows) throw std::runtime_error("Ctrl+Down did not reach the last row");
    return round;
}

void Report(const std::vector<Round>& rounds)
{
    std::vector<double> fill, open, openFill, openDataSet, openBind, openPaint, pages, pageMedians, pageWorst, ctrlEnd, ctrlDown;
    for (const Round& r : rounds) {
        fill.push_back(r.fill);
        open.push_back(r.open);
        openDataSet.push_back(r.openDataSet);
        openFill.push_back(r.openFill);
        openBind.push_back(r.openBind);
        openPaint.push_back(r.openPaint);
        pages.insert(pages.end(), r.pages.begin(), r.pages.end());
        pageMedians.push_back(Median(r.pages));
        std::vector<double> sorted = r.pages;
        std::sort(sorted.begin(), sorted.end());
        pageWorst.push_back(sorted[sorted.size() * 99 / 100]);
        ctrlEnd.push_back(r.ctrlEnd);
        ctrlDown.push_back(r.ctrlDown);
    }
    const Round& last = rounds.back();
    std::cout << std::fixed << std::setprecision(2) << Rows << " rows x 10 fields from SQLite, " << rounds.size()
              << " rounds (median ms; dispatcher " << DispatcherName() << ")\n"
              << "  bare Command fill: " << Median(fill) << " ms\n"
              << "  open (fill + dataset open + grid painted): " << Median(open) << " ms: the fill " << Median(openFill) << " ms, the dataset's open "
              << Median(openDataSet) << " ms, the grid made and bound " << Median(openBind)
              << " ms, shown and painted " << Median(openPaint) << " ms\n";
    PrintRatio(std::cout, "  open / bare Command fill", Median(open), Median(fill), OpenAim);
    std::cout << "  pages per scroll: " << last.pageCount << '\n';
    PrintAim(std::cout, "  per page (Page Down to painted and idle)", Median(pages), PageAimMs);
    std::cout << "  per page, 99th percentile: " << Median(pageWorst) << " ms\n"
              << "  Ctrl+End: " << Median(ctrlEnd) << " ms, " << (last.ctrlEndMoved ? "moved" : "left the row as it was")
              << "; Ctrl+Down (to the last row): " << Median(ctrlDown) << " ms\n";
    for (const Round& r : rounds)
        std::cout << "  memory (RSS MiB) before the scroll " << r.rssBefore / 1024.0 << ", halfway "
                  << r.rssHalf / 1024.0 << ", after " << r.rssAfter / 1024.0 << " (growth "
                  << (r.rssAfter - r.rssBefore) / 1024.0 << ")\n";
}

int ParseRounds(int argc, char** argv)
{
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string_view(argv[i]) != "--rounds") throw std::invalid_argument("unknown option " + std::string(argv[i]));
        rounds = std::clamp(std::atoi(argv[i + 1]), 1, 50);
    }
    return rounds;
}

int Run(int argc, char** argv)
{
    const int rounds = ParseRounds(argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_NO_GLIB", "1", 0);
    QApplication application(argc, argv);
    kv::testing::TempFolder folder;
    Connection connection(DatabaseType::SQLITE, "Data Source=" + (folder.path() / "bench.db").string());
    sql::installDialect(connection);
    connection.Open();
    CreateTable(connection);
    RunRound(connection);   // warm-up: the file's pages in the cache, the fonts loaded
    std::vector<Round> measured;
    for (int i = 0; i < rounds; ++i) measured.push_back(RunRound(connection));
    Report(measured);
    connection.Close();
    return 0;
}

} // namespace
} // namespace kv::bench

int main(int argc, char** argv)
{
    try {
        return kv::bench::Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "bench_dataset_grid: " << error.what() << '\n';
        return 1;
    }
}
