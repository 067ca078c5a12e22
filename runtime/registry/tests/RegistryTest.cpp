/*
 * Exercises RegistryKey through real hive files under a temporary KOVEX_ROOT: where the hives are
 * placed and with which permissions, how open modes and path spellings behave, how value kinds,
 * case and line breaks in text are stored, that read-only and deleted keys refuse writes, that
 * taking a value hands it out once, how damaged and unwritable hives are handled, and that
 * concurrent writers from threads or forked processes lose no value. Several tests compare the
 * hive file byte for byte with the expected text.
 */
#include "runtime/registry/Registry.h"

#include "runtime/core/Exceptions.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/os/tests/TestSupport.h"
#include "runtime/registry/tests/ScopedEnv.h"
#include "runtime/core/testing/TestThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kv {
namespace {

using testfs::readBytes;
using testfs::ScopedEnv;
using testfs::TempFolder;
using testfs::writeBytes;
using Mode = RegistryKey::Mode;

// Every test gets its own hives under a fresh KOVEX_ROOT.
class Registry : public ::testing::Test {
protected:
    // Declared before kovexRoot so the folder exists when its path is read, and destroyed after
    // it.
    TempFolder root;
    ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};

    std::filesystem::path machineHive() const { return root / "registry" / "machine.reg"; }
    // Turns a failed open into an exception so a test can chain a write onto the result; the key
    // is returned by value.
    RegistryKey create(std::string_view path, Hive hive = Hive::LocalMachine)
    {
        auto key = RegistryKey::open(hive, path, Mode::Create);
        if (!key)
            throw std::runtime_error("cannot create " + std::string(path));
        return *key;
    }
};

// A leading backslash, which open drops, and a "/" inside the last name, which is not a separator.
constexpr std::string_view kInstall = "\\SOFTWARE\\Kovex\\Talvo\\DEMO01/001";

TEST_F(Registry, HivesLiveUnderKovexRoot)
{
    EXPECT_EQ(hivePath(Hive::LocalMachine), machineHive());
    EXPECT_EQ(hivePath(Hive::ClassesRoot), root / "registry" / "classes.reg");
    EXPECT_EQ(hivePath(Hive::CurrentUser).parent_path(), root / "registry");
    // The user hive's name depends on the login, so only its folder and prefix are checked.
    EXPECT_TRUE(hivePath(Hive::CurrentUser).filename().string().starts_with("user-"));
}

// Under a umask of 0 the hives' folder and files are still closed to other accounts' writes: a
// class registered by anyone would be started by every program of the machine.
TEST_F(Registry, HivesAreClosedToOthersWhateverTheUmask)
{
    {
        // With a umask of 0, any mode left to defaults would be wide open, so the 0755 and 0644
        // checked below must be set by the registry itself; the ClassesRoot write also creates the
        // lock file beside its hive.
        os::testing::ScopedUmask open(0);
        create("\\CLSID\\{00000000-0000-0000-0000-000000000001}", Hive::ClassesRoot).writeString("", "Clase");
        create(kInstall).writeString("SystemDir", "/opt/kovex");
    }

    struct stat facts {};
    for (const auto& [file, mode] : std::vector<std::pair<std::filesystem::path, mode_t>>{
             {root / "registry", 0755}, {root / "registry" / "classes.reg", 0644}, {machineHive(), 0644},
             {root / "registry" / "classes.reg.lock", 0644}}) {
        ASSERT_EQ(::stat(file.c_str(), &facts), 0) << file;
        // 07777 keeps the permission bits and the setuid, setgid and sticky bits while dropping
        // the file type.
        EXPECT_EQ(facts.st_mode & 07777, mode) << file;
    }
}

TEST(RegistryPaths, WithoutKovexRootTheUserHiveIsInTheConfigFolder)
{
    // With KOVEX_ROOT absent, the machine and classes hives go to /etc/kovex and the user hive
    // follows XDG_CONFIG_HOME.
    ScopedEnv noRoot("KOVEX_ROOT", std::nullopt);
    ScopedEnv config("XDG_CONFIG_HOME", "/some/config");
    EXPECT_EQ(hivePath(Hive::CurrentUser), "/some/config/kovex/user.reg");
    EXPECT_EQ(hivePath(Hive::LocalMachine), "/etc/kovex/machine.reg");
    EXPECT_EQ(hivePath(Hive::ClassesRoot), "/etc/kovex/classes.reg");
    // A relative XDG_CONFIG_HOME is not used; the user hive then falls back to HOME/.config.
    ScopedEnv relative("XDG_CONFIG_HOME", "relative");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(hivePath(Hive::CurrentUser), "/home/someone/.config/kovex/user.reg");
}

TEST_F(Registry, OpenModes)
{
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, kInstall, Mode::Read));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, kInstall, Mode::ReadWrite));
    EXPECT_FALSE(std::filesystem::exists(machineHive()));   // opening without create writes nothing

    auto created = RegistryKey::open(Hive::LocalMachine, kInstall, Mode::Create);
    ASSERT_TRUE(created);
    // The stored path has lost the leading backslash but keeps the spelling it was given.
    EXPECT_EQ(created->path(), "SOFTWARE\\Kovex\\Talvo\\DEMO01/001");

    struct Case { std::string_view path; bool exists; };
    // A trailing separator and a different case still find the key, the empty path is the root,
    // "DEMO01" alone is only a prefix of the name "DEMO01/001", and a doubled backslash makes the
    // path invalid rather than being skipped.
    for (auto c : std::vector<Case>{{kInstall, true},
                                    {"software\\kovex\\talvo\\demo01/001\\", true},
                                    {"\\SOFTWARE\\Kovex", true},
                                    {"", true},
                                    {"\\SOFTWARE\\Kovex\\Talvo\\DEMO01", false},
                                    {"SOFTWARE\\\\Kovex", false}}) {
        EXPECT_EQ(RegistryKey::keyExists(Hive::LocalMachine, c.path), c.exists) << c.path;
        EXPECT_EQ(RegistryKey::open(Hive::LocalMachine, c.path, Mode::Read).has_value(), c.exists) << c.path;
    }
    EXPECT_FALSE(RegistryKey::keyExists(Hive::CurrentUser, kInstall));   // hives are separate
    // An invalid path makes even Create fail instead of making an empty-named key.
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, "a\\\\b", Mode::Create));
    auto talvo = RegistryKey::open(Hive::LocalMachine, "SOFTWARE\\KOVEX\\TALVO", Mode::Read);
    // Names come back in their stored spelling, not the spelling of the query.
    EXPECT_EQ(talvo->subkeyNames(), std::vector<std::string>{"DEMO01/001"});
}

TEST_F(Registry, AbsentIsNotEmptyAndNamesIgnoreCase)
{
    RegistryKey key = create(kInstall);
    key.writeString("ServerName", "");
    key.writeString("Description", "Brumo Talvo");
    key.writeString("DESCRIPTION", "Otra");   // the same value: keeps its place and its spelling

    EXPECT_TRUE(key.valueExists("servername"));
    EXPECT_EQ(key.readString("SERVERNAME"), "");
    EXPECT_FALSE(key.valueExists("AdminApp"));
    EXPECT_EQ(key.readString("AdminApp"), std::nullopt);
    EXPECT_EQ(key.valueKind("AdminApp"), RegistryValueKind::None);
    EXPECT_EQ(key.readString("description"), "Otra");
    // Values are listed in the order they were first written.
    EXPECT_EQ(key.valueNames(), (std::vector<std::string>{"ServerName", "Description"}));
}

TEST_F(Registry, ValueKindsAreKeptAndCheckedOnRead)
{
    RegistryKey key = create(kInstall);
    // Backslashes and quotes in the text exercise the escaping checked in the file below.
    key.writeString("Text", "C:\\Kovex\\ \"x\"");
    key.writeExpandString("Expand", "%ProgramFiles%\\Kovex");
    key.writeInteger("Number", 0xFFFFFFFFu);
    key.writeBinary("Bytes", {0, 1, 0xFE});
    key.writeString("", "default");

    struct Case { const char* name; RegistryValueKind kind; bool string; bool integer; bool binary; };
    using K = RegistryValueKind;
    for (auto c : std::vector<Case>{{"Text", K::String, true, false, false},
                                    {"Expand", K::ExpandString, true, false, false},
                                    {"Number", K::Integer, false, true, false},
                                    {"Bytes", K::Binary, false, false, true},
                                    {"", K::String, true, false, false}}) {
        EXPECT_EQ(key.valueKind(c.name), c.kind) << c.name;
        EXPECT_EQ(key.readString(c.name).has_value(), c.string) << c.name;
        EXPECT_EQ(key.readInteger(c.name).has_value(), c.integer) << c.name;
        EXPECT_EQ(key.readBinary(c.name).has_value(), c.binary) << c.name;
    }
    EXPECT_EQ(key.readString("Text"), "C:\\Kovex\\ \"x\"");
    EXPECT_EQ(key.readString("Expand"), "%ProgramFiles%\\Kovex");   // not expanded
    EXPECT_EQ(key.readInteger("Number"), 0xFFFFFFFFu);
    EXPECT_EQ(key.readBinary("Bytes"), (std::vector<std::uint8_t>{0, 1, 0xFE}));
    EXPECT_EQ(key.readString(""), "default");

    // The root gets no header because it holds nothing; the intermediate keys get a header and a
    // blank line; values appear in write order, so the default "@" written last comes last; a
    // dword is written as eight lowercase hex digits.
    EXPECT_EQ(readBytes(machineHive()),
              "REGEDIT4\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kovex]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kovex\\Talvo]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kovex\\Talvo\\DEMO01/001]\n"
              "\"Text\"=\"C:\\\\Kovex\\\\ \\\"x\\\"\"\n"
              "\"Expand\"=expand:\"%ProgramFiles%\\\\Kovex\"\n"
              "\"Number\"=dword:ffffffff\n"
              "\"Bytes\"=hex:00,01,fe\n"
              "@=\"default\"\n\n");
}

TEST_F(Registry, TextCannotAddLinesToTheHive)
{
    RegistryKey key = create("K");
    // CR, LF and NUL each become one blank in names and text alike, so "a\r\nb" becomes "a  b" and
    // the would-be header stays inside the string.
    key.writeString("a\r\nb", "x\n[HKEY_LOCAL_MACHINE\\Evil]\r\n\"y\"=\"z\"");
    EXPECT_EQ(key.readString("a  b"), "x [HKEY_LOCAL_MACHINE\\Evil]  \"y\"=\"z\"");
    EXPECT_FALSE(RegistryKey::keyExists(Hive::LocalMachine, "Evil"));
    EXPECT_EQ(key.valueNames().size(), 1u);
}

TEST_F(Registry, ReadOnlyKeysRefuseWrites)
{
    create(kInstall).writeString("Keep", "1");
    // Snapshot of the file, to show that every refused write leaves it byte for byte as it was.
    const std::string before = readBytes(machineHive());
    auto key = RegistryKey::open(Hive::LocalMachine, kInstall, Mode::Read);
    ASSERT_TRUE(key);
    EXPECT_THROW(key->writeString("x", "1"), ERegistryException);
    EXPECT_THROW(key->writeExpandString("x", "1"), ERegistryException);
    EXPECT_THROW(key->writeInteger("x", 1), ERegistryException);
    EXPECT_THROW(key->writeBinary("x", {1}), ERegistryException);
    // deleteValue is refused as well, even for a value that exists.
    EXPECT_THROW(key->deleteValue("Keep"), ERegistryException);
    EXPECT_EQ(readBytes(machineHive()), before);
    EXPECT_EQ(key->readString("Keep"), "1");
}

TEST_F(Registry, DeleteKeyIsRecursiveAndDeleteValueSaysWhetherItDeleted)
{
    RegistryKey install = create(kInstall);
    install.writeString("a", "1");
    create(std::string(kInstall) + "\\Client\\Deep").writeInteger("n", 1);
    create("\\SOFTWARE\\Kovex\\Brumo2000");

    // The name matches ignoring case; the second call finds nothing left to delete and returns
    // false.
    EXPECT_TRUE(install.deleteValue("A"));
    EXPECT_FALSE(install.deleteValue("A"));
    // True because the key Client was created below the install key.
    EXPECT_TRUE(install.hasSubkeys());

    // The lowercase path still matches; Talvo and everything under it go, while its sibling
    // Brumo2000 stays.
    EXPECT_TRUE(RegistryKey::deleteKey(Hive::LocalMachine, "software\\kovex\\talvo"));
    EXPECT_FALSE(RegistryKey::keyExists(Hive::LocalMachine, std::string(kInstall) + "\\Client\\Deep"));
    EXPECT_FALSE(RegistryKey::keyExists(Hive::LocalMachine, "SOFTWARE\\Kovex\\Talvo"));
    EXPECT_TRUE(RegistryKey::keyExists(Hive::LocalMachine, "SOFTWARE\\Kovex\\Brumo2000"));
    EXPECT_FALSE(RegistryKey::deleteKey(Hive::LocalMachine, "SOFTWARE\\Kovex\\Talvo"));
    EXPECT_FALSE(RegistryKey::deleteKey(Hive::LocalMachine, "\\"));   // never the root

    // A key deleted behind an open handle refuses writes instead of silently coming back.
    EXPECT_THROW(install.writeString("b", "2"), ERegistryException);
    // The refused write did not bring the key back.
    EXPECT_FALSE(RegistryKey::keyExists(Hive::LocalMachine, kInstall));
}

// Taking a value hands it to one taker only, even when several race for it; the key's other
// values stay, and what is not text is not taken.
TEST_F(Registry, TakingAValueGivesItToOneTakerOnly)
{
    RegistryKey notes = create("Software\\Notes", Hive::CurrentUser);
    notes.writeString("7", "file:///tmp/a.txt");
    notes.writeString("8", "keep");
    notes.writeInteger("9", 9);

    // Atomic because four threads may increment it at once.
    std::atomic<int> takers = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(TestThread([&] {
            auto key = RegistryKey::open(Hive::CurrentUser, "Software\\Notes", Mode::ReadWrite);
            // Each thread opens its own handle; since takeString reads and deletes under one lock,
            // only one of them can get the text.
            if (key && key->takeString("7") == std::optional<std::string>("file:///tmp/a.txt"))
                ++takers;
        }));
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(takers, 1);
    EXPECT_FALSE(notes.valueExists("7"));
    // Once taken, the value is gone, so taking it again gives nothing.
    EXPECT_EQ(notes.takeString("7"), std::nullopt);
    // An integer is not text, so nothing is taken and the value stays, as the next line checks.
    EXPECT_EQ(notes.takeString("9"), std::nullopt);
    EXPECT_EQ(notes.readInteger("9"), 9u);
    EXPECT_EQ(notes.readString("8"), "keep");
    // Taking deletes, so a handle opened for reading throws even though the value is there.
    EXPECT_THROW(RegistryKey::open(Hive::CurrentUser, "Software\\Notes", Mode::Read)->takeString("8"),
                 ERegistryException);
}

TEST_F(Registry, SubkeysAreListedInOrderIgnoringCase)
{
    // These keys go to the LocalMachine hive, the default of create.
    for (const char* name : {"b", "Dominios", "A", "c"})
        create(std::string("Root\\") + name);
    auto key = RegistryKey::open(Hive::CurrentUser, "", Mode::Read);
    // The user hive has had nothing written in this test, yet its root still opens and has no
    // subkeys.
    EXPECT_TRUE(key->subkeyNames().empty());
    EXPECT_EQ(RegistryKey::open(Hive::LocalMachine, "ROOT", Mode::Read)->subkeyNames(),
              (std::vector<std::string>{"A", "b", "c", "Dominios"}));
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, "Root\\A", Mode::Read)->hasSubkeys());
}

TEST_F(Registry, DamagedHiveKeepsWhatItCannotRead)
{
    std::filesystem::create_directories(root / "registry");
    // A line of control and non-UTF-8 bytes before any header, an unreadable dword and an unclosed
    // header.
    writeBytes(machineHive(), "\x01garbage\xFF\n[HKEY_LOCAL_MACHINE\\K]\n\"a\"=\"1\"\n\"b\"=dword:zz\n[broken\n");
    auto key = RegistryKey::open(Hive::LocalMachine, "K", Mode::ReadWrite);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->readString("a"), "1");
    EXPECT_FALSE(key->valueExists("b"));
    key->writeString("c", "3");
    // The junk line moves into the preamble after the added REGEDIT4, the new "c" is placed after
    // the readable "a" and ahead of the kept lines, and the kept lines stay in their order.
    EXPECT_EQ(readBytes(machineHive()), "REGEDIT4\n\x01garbage\xFF\n\n[HKEY_LOCAL_MACHINE\\K]\n\"a\"=\"1\"\n"
                                        "\"c\"=\"3\"\n\"b\"=dword:zz\n[broken\n\n");
}

TEST_F(Registry, UnwritableHiveFailsCleanly)
{
    // A plain file where the registry folder should be, so no hive can be created or written
    // there.
    writeBytes(root / "registry", "a file where the hive folder should be");
    EXPECT_FALSE(RegistryKey::open(Hive::LocalMachine, "K", Mode::Create));
    // The root opens for writing without a hive file, so the failure only shows on the first
    // write.
    auto rootKey = RegistryKey::open(Hive::LocalMachine, "", Mode::ReadWrite);
    ASSERT_TRUE(rootKey);
    EXPECT_THROW(rootKey->writeString("x", "1"), ERegistryException);
}

// Five writers of 15 values each give 75 values spread over two shared keys.
constexpr int kWriters = 5;
constexpr int kWritesEach = 15;

void writeValues(int writer)
{
    // writer % 2 makes writers 0, 2 and 4 share W0 and writers 1 and 3 share W1, each writing
    // names of its own, so any write that overwrote another's read-modify-write would show as a
    // missing value.
    auto key = RegistryKey::open(Hive::LocalMachine, "Shared\\W" + std::to_string(writer % 2), Mode::Create);
    for (int i = 0; i < kWritesEach; ++i)
        key->writeInteger("v" + std::to_string(writer) + "_" + std::to_string(i), std::uint32_t(i));
}

void expectAllValues()
{
    for (int writer = 0; writer < kWriters; ++writer) {
        // Same key choice as writeValues, so every writer's values are looked for where they were
        // written.
        auto key = RegistryKey::open(Hive::LocalMachine, "Shared\\W" + std::to_string(writer % 2), Mode::Read);
        ASSERT_TRUE(key);
        for (int i = 0; i < kWritesEach; ++i)
            EXPECT_EQ(key->readInteger("v" + std::to_string(writer) + "_" + std::to_string(i)), std::uint32_t(i));
    }
}

TEST_F(Registry, ConcurrentProcessesLoseNoValue)
{
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child exits straight after writing, so it neither continues the loop and forks
        // writers of its own nor runs the rest of the test; any exception becomes exit status 1.
        if (pid == 0) {
            int status = 0;
            try {
                writeValues(writer);
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Each child must have exited normally with status 0, that is without writeValues
        // throwing.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Read only after every child has finished, so all 75 values must be in the file.
    expectAllValues();
}

TEST_F(Registry, ConcurrentThreadsLoseNoValue)
{
    std::vector<std::thread> threads;
    for (int writer = 0; writer < kWriters; ++writer)
        threads.push_back(TestThread([writer] { writeValues(writer); }));
    for (auto& thread : threads)
        thread.join();
    expectAllValues();
}

} // namespace
} // namespace kv
