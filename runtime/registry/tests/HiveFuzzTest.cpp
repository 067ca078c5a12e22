// Random hives: the parser never crashes, and writing a hive back loses nothing that was read
// (values and unreadable lines alike), however damaged the file was.

#include "runtime/registry/HiveFile.h"
#include "runtime/registry/Registry.h"
#include "runtime/registry/tests/HiveDump.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <random>

namespace kv::hive {
namespace {

constexpr std::string_view kFuzzRoot = "HKEY_LOCAL_MACHINE";

// Random text built from the format's own tokens and random bytes, so that the parser meets
// near-valid lines as well as noise.
std::string randomHive(std::mt19937& random)
{
    static const std::vector<std::string> tokens = {
        "[", "]", "\\", "\"", "=", "@", ",", " ", "\n", "\r\n", "\n\n", "HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE\\",
        "dword:", "hex:", "expand:", "0000000a", "ff", "01,02", "\\\\", "\\\"", "Kovex", "Talvo", "ñ", ";",
        "REGEDIT4\n", "[HKEY_LOCAL_MACHINE\\A]\n", "\"v\"=\"x\"\n", "\"n\"=dword:00000001\n", "@=\"d\"\n",
    };
    std::string text;
    std::uniform_int_distribution<int> length(0, 120);
    std::uniform_int_distribution<int> pick(0, int(tokens.size()) + 3);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = length(random); i > 0; --i) {
        int choice = pick(random);
        if (choice < int(tokens.size()))
            text += tokens[std::size_t(choice)];
        else
            text += char(byte(random));
    }
    return text;
}

TEST(HiveFuzz, RewritingAParsedHiveKeepsEverything)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        const std::string input = randomHive(random);
        HiveDocument first = parseHive(input, kFuzzRoot);
        const std::string written = serializeHive(first, kFuzzRoot);
        HiveDocument second = parseHive(written, kFuzzRoot);
        ASSERT_EQ(dump(second), dump(first)) << "round " << round;
        ASSERT_EQ(serializeHive(second, kFuzzRoot), written) << "round " << round;
    }
}

// Through the public face: a random hive on disk, one value written, every value read before is
// still there with the same data.
TEST(HiveFuzz, WritingIntoARandomHiveLosesNoValue)
{
    testfs::TempFolder folder;
    testfs::ScopedEnv root("KOVEX_ROOT", folder.path().string());
    std::filesystem::create_directories(folder / "registry");

    std::mt19937 random(7);
    for (int round = 0; round < 150; ++round) {
        const std::string input = randomHive(random);
        testfs::writeBytes(hivePath(Hive::LocalMachine), input);
        const std::string before = dump(parseHive(input, kFuzzRoot));

        auto key = RegistryKey::open(Hive::LocalMachine, "Fuzz\\Added", RegistryKey::Mode::Create);
        ASSERT_TRUE(key) << "round " << round;
        key->writeString("added", "value");

        HiveDocument after = parseHive(testfs::readBytes(hivePath(Hive::LocalMachine)), kFuzzRoot);
        ASSERT_EQ(after.find({"Fuzz", "Added"})->value("added")->text, "value");
        after.remove({"Fuzz"});   // the random hives never hold this key themselves
        ASSERT_EQ(dump(after), before) << "round " << round;
    }
}

} // namespace
} // namespace kv::hive
