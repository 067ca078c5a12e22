/*
 * Covers the addresses another program leaves in a per-user registry key and the window message
 * that announces them. The fixture sets KOVEX_ROOT to a new temporary folder for each test. notify
 * writes a value as the sending program does, and ReadNotifiedAddress must return it once, then
 * empty, leaving other names as they are.
 */
#include "launcher/core/TLogueoDesktop.h"
#include "launcher/ui/FileNotifier.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/Registry.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

class FileNotifier : public ::testing::Test {
protected:
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};

    // What another program does before it sends the message.
    static void notify(const std::string& name, const std::string& address)
    {
        auto key = RegistryKey::open(Hive::CurrentUser, "\\Software\\Kovex\\FileNotifier", RegistryKey::Mode::Create);
        ASSERT_TRUE(key);
        key->writeString(name, address);
    }
};

TEST_F(FileNotifier, MessageIsTheRegisteredFileNotifierMessage)
{
    // RegisterWindowMessage gives out values from 0xC000 up, so the message must lie in that range
    // and equal what the same name registers.
    EXPECT_GE(FileNotifierMessage(), 0xC000u);
    EXPECT_EQ(FileNotifierMessage(), RegisterWindowMessage("file_notifier_msg"));
}

// Each notification is taken once; other notifications stay for their own messages.
TEST_F(FileNotifier, NotificationIsReadOnceThenEmpty)
{
    EXPECT_EQ(ReadNotifiedAddress(41), "");   // no key yet
    notify("41", "/srv/documentos/Factura 0041.pdf");
    notify("42", "http://intranet/informe");
    EXPECT_EQ(ReadNotifiedAddress(41), "/srv/documentos/Factura 0041.pdf");
    EXPECT_EQ(ReadNotifiedAddress(41), "");
    EXPECT_EQ(ReadNotifiedAddress(43), "");
    EXPECT_EQ(ReadNotifiedAddress(42), "http://intranet/informe");
}

} // namespace
} // namespace kv::launcher
