#pragma once
// A fresh machine for each test: a temporary KOVEX_ROOT (so the machine hive and the machine-wide
// folders live there), a fixed computer name and domain, and helpers to write hive values.

#include "runtime/core/Seams.h"
#include "runtime/os/tests/TestSupport.h"
#include "runtime/registry/Registry.h"

#include <gtest/gtest.h>

#include <memory>

namespace kv::apptest {

class FixedComputerName final : public ComputerNameSource {
public:
    std::string computerName() const override { return "PC-01"; }
};

class AppFixture : public ::testing::Test {
protected:
    static constexpr const char* shellFoldersKey =
        "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr const char* winLogonKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\WinLogon";

    std::filesystem::path root() const { return temp_.path(); }
    // The machine-wide data folder of a fresh machine, with its final separator.
    std::string commonAppData() const { return (root() / "ProgramData").string() + "/"; }

    static void writeMachineValue(const char* key, const char* name, const std::string& value)
    {
        auto opened = RegistryKey::open(Hive::LocalMachine, key, RegistryKey::Mode::Create);
        ASSERT_TRUE(opened.has_value());
        opened->writeString(name, value);
    }

private:
    os::testing::TempFolder temp_;
    os::testing::ScopedEnv rootEnv_{"KOVEX_ROOT", temp_.path().string()};
    os::testing::ScopedEnv domainEnv_{"KOVEX_DOMAIN", "dominio"};
    FixedComputerName computerName_;
    ScopedSeam<ComputerNameSource> seam_{computerName_};
};

} // namespace kv::apptest
