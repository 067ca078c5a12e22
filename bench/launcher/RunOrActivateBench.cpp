// Asking the auxiliary programs' manager for a program that already runs (the on-screen keyboard
// pressed again): the alive test and the posted message, against one bare request and answer on
// the same control socket. Median of 200 rounds each; aim: under 15 ms.

#include "bench/common/BenchReport.h"
#include "launcher/core/AuxSockets.h"
#include "launcher/core/TAdministraProcesos.h"

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <vector>

int main()
{
    using namespace kv;
    using namespace kv::launcher;
    char folder[] = "/tmp/kvbenchXXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    ::setenv("KOVEX_RUNTIME_DIR", folder, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    constexpr int Rounds = 200;
    {
        TAdministraProcesos manager;
        manager.StartFolder = std::filesystem::path(KV_KEYBOARD).parent_path().string();
        manager.RunOrActivate("kvteclado", "200 21 421 121", 0, 0, false, "", true);
        if (manager.Procesos().empty() || !manager.Procesos()[0]->window) {
            std::cerr << "the keyboard did not start\n";
            return 1;
        }
        const auto socket = AuxControlSocket(*manager.Procesos()[0]->window);
        std::vector<double> running, bare;
        for (int i = 0; i < Rounds; ++i) {
            running.push_back(bench::TimedMs([&] { manager.RunOrActivate("kvteclado", "", 0, 0, false, "", true); }));
            bare.push_back(bench::TimedMs([&] { AskLine(socket, "caption", std::chrono::seconds(1)); }));
        }
        const double median = bench::Median(running);
        std::cout << "RunOrActivate of a running program, median of " << Rounds << ": " << median << " ms\n";
        std::cout << "one request and answer on its control socket, median: " << bench::Median(bare) << " ms\n";
        bench::PrintRatio(std::cout, "RunOrActivate against one request", median, bench::Median(bare), 0);
        bench::PrintAim(std::cout, "RunOrActivate of a running program", median, 15.0);
        if (manager.Procesos().size() != 1 || manager.Procesos()[0]->process->Pid() != *manager.Procesos()[0]->window) {
            std::cerr << "a second keyboard was started\n";
            return 1;
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
