/*
 * Base fixture for settings tests: each test gets its own temporary folder, named through
 * KOVEX_ROOT for as long as the fixture lives, plus static helpers that reach keys by hive and
 * path. Writers open the key in Create mode and throw std::runtime_error when that fails; readers
 * open in Read mode and answer nothing, or false, when the key is missing.
 */
#pragma once
// A fresh machine for each test: KOVEX_ROOT in a temporary folder, so both hives live there, and
// helpers that write and read hive values directly.

#include "runtime/os/tests/TestSupport.h"
#include "runtime/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace kv::settingstest {

inline constexpr const char* TalvoRoot = "\\Software\\Kovex\\Talvo\\";
inline constexpr const char* BrumoRoot = "\\Software\\Kovex\\Brumo2000\\Llaves\\";

class SettingsFixture : public ::testing::Test {
protected:
    // Returns the opened key by value; both writers go through it.
    static RegistryKey created(Hive hive, const std::string& path)
    {
        auto key = RegistryKey::open(hive, path, RegistryKey::Mode::Create);
        if (!key)
            throw std::runtime_error("cannot create " + path);
        return *key;
    }
    static void writeText(Hive hive, const std::string& path, const char* name, const std::string& value)
    {
        created(hive, path).writeString(name, value);
    }
    static void writeNumber(Hive hive, const std::string& path, const char* name, std::uint32_t value)
    {
        created(hive, path).writeInteger(name, value);
    }
    static std::optional<std::string> text(Hive hive, const std::string& path, const char* name)
    {
        auto key = RegistryKey::open(hive, path, RegistryKey::Mode::Read);
        return key ? key->readString(name) : std::nullopt;
    }
    static std::optional<std::uint32_t> number(Hive hive, const std::string& path, const char* name)
    {
        auto key = RegistryKey::open(hive, path, RegistryKey::Mode::Read);
        return key ? key->readInteger(name) : std::nullopt;
    }
    static bool exists(Hive hive, const std::string& path, const char* name)
    {
        auto key = RegistryKey::open(hive, path, RegistryKey::Mode::Read);
        return key && key->valueExists(name);
    }
    const std::filesystem::path& root() const { return temp_.path(); }

private:
    os::testing::TempFolder temp_;
    // Declared after temp_, so temp_ already exists when its path is read here, and this member is
    // torn down before the folder is.
    os::testing::ScopedEnv rootEnv_{"KOVEX_ROOT", temp_.path().string()};
};

} // namespace kv::settingstest
