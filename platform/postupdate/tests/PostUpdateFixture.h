#pragma once
// One machine for the whole test program: the installation settings are read into process-wide
// collections once, so the installations the tests use are made before anything reads them.
// DEMO01 is a platform installation whose system folder is systemFolder(), known (as every platform
// installation) only to the system-information service, which says it does not know NOEXISTE; ERP01
// is an ERP one that both collections of the hives list; each test works with versions of its own
// so marks never meet.

#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "runtime/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::postupdatetest {

namespace fs = std::filesystem;

inline const fs::path& machineRoot()
{
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "kv-postupdate-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        ::setenv("KOVEX_ROOT", pattern.c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(std::getenv("KOVEX_ROOT"), ignored);
        });
        const fs::path system = fs::path(pattern) / "Kovex" / "Sistema";
        fs::create_directories(system);
        static sysinfo::testing::FakeSysInfoSource service;
        static sysinfo::ScopedSysInfoSource seam(service);
        service.set("client DEMO01 0", "HLNumber=<S>DEMO01\r\nSystemDir=<S>" + system.string() + "\r\n");
        service.set("client NOEXISTE 0", "SysInfoException=<S>La instalación NOEXISTE no está registrada.\r\n");
        auto erp = RegistryKey::open(Hive::LocalMachine, "\\Software\\Kovex\\Brumo2000\\Llaves\\ERP01",
                                     RegistryKey::Mode::Create);
        erp->writeString("SystemDir", system.string());
        RegistryKey::open(Hive::CurrentUser, "\\Software\\Kovex\\Brumo2000\\Llaves\\ERP01", RegistryKey::Mode::Create);
        return fs::path(pattern);
    }();
    return root;
}

inline fs::path systemFolder()
{
    return machineRoot() / "Kovex" / "Sistema";
}

inline void writeText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Each test starts with an empty system folder.
class PostUpdateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        machineRoot();
        for (const auto& entry : fs::directory_iterator(systemFolder()))
            fs::remove_all(entry.path());
    }
};

} // namespace kv::postupdatetest
