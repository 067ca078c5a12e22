// The on-screen keyboard launcher: the setting, the position text and one keyboard at a time.

#include "launcher/core/AuxSockets.h"
#include "launcher/core/TAdministraProcesos.h"
#include "launcher/ui/KeyboardLauncher.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace kv::launcher {
namespace {

// A window whose edit box (121 by 21) has its client origin at screen point (300, 200).
struct EditWindow {
    // Frameless, so the window geometry is its client area: window origin (280, 190) plus the
    // edit's (20, 10) puts the edit at screen (300, 200).
    EditWindow()
    {
        window.setWindowFlags(Qt::FramelessWindowHint);
        edit = new QLineEdit(&window);
        edit->setGeometry(20, 10, 121, 21);
        other = new QLineEdit(&window);
        other->setGeometry(20, 40, 60, 25);
        window.setGeometry(280, 190, 200, 80);
        window.show();
        // Focus checks below depend on the window being exposed and active first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
    }
    QWidget window;
    QLineEdit* edit;
    QLineEdit* other;
};

TEST(KeyboardLauncher, PositionTextIsTopHeightRightEdgeAndWidth)
{
    EditWindow w;
    w.edit->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w.edit, 30000);
    // Top 200, height 21, right edge 300 + 121 = 421, width 121.
    EXPECT_EQ(FocusedControlPosition(), "200 21 421 121");
    // The other box sits at (20, 40) in the window, so it is at screen (300, 230): top 230, height
    // 25, right edge 300 + 60 = 360, width 60.
    EXPECT_EQ(FocusedControlPosition(w.other), "230 25 360 60");   // a given control goes first
    w.edit->clearFocus();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == nullptr, 30000);
    // With nothing focused the position text is empty.
    EXPECT_EQ(FocusedControlPosition(), "");
}

TEST(KeyboardLauncher, TheSettingIsTheClientsMostrarTecladoAndOffWhenAbsent)
{
    sysinfo::testing::FakeSysInfoSource source;
    sysinfo::ScopedSysInfoSource scope(source);
    const std::string key = "000007/001";
    // The fake answers query "client <key> 0" with the key, and each case then sets query "client
    // <key> 3" to one line; of the four cases, only "MostrarTeclado=<B>True" gives true.
    source.set("client " + key + " 0", "HLNumber=" + key);
    struct Case { std::string line; bool on; };
    for (const auto& c : std::vector<Case> {{"", false}, {"MostrarTeclado=<B>True", true},
                                            {"MostrarTeclado=<B>False", false}, {"Otro=<B>True", false}}) {
        source.set("client " + key + " 3", c.line);
        EXPECT_EQ(ShowKeyboardSetting(key), c.on) << c.line;
    }
}

TEST(KeyboardLauncher, ASecondPressWhileTheKeyboardRunsStartsNothingAndTheEndClosesIt)
{
    // mkdtemp replaces the XXXXXX in place, and the environment variable is set before anything
    // starts so the runtime files go to this fresh folder.
    char folder[] = "/tmp/kvkbdXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ::setenv("KOVEX_RUNTIME_DIR", folder, 1);
    EditWindow w;
    w.edit->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w.edit, 30000);
    // Held in an optional so the manager can be destroyed at a chosen point, letting closeOnExit
    // be checked against the running process.
    std::optional<TAdministraProcesos> manager(std::in_place);
    manager->StartFolder = std::filesystem::path(KV_KEYBOARD).parent_path().string();
    ShowKeyboard(*manager);
    w.other->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w.other, 30000);
    // The second press comes with another box focused; a new start would carry that box's
    // position, so the single entry's parameters prove no second keyboard began.
    ShowKeyboard(*manager);
    ASSERT_EQ(manager->Procesos().size(), 1u);
    const auto& entry = *manager->Procesos()[0];
    ASSERT_TRUE(entry.window);
    EXPECT_EQ(entry.program, "KVTECLADO");
    EXPECT_EQ(entry.parameters, "200 21 421 121");   // the position reached it only at the start
    EXPECT_TRUE(entry.closeOnExit);
    // The exact status the keyboard answers on its control socket, asked with a 20-second limit.
    EXPECT_EQ(AskLine(AuxControlSocket(*entry.window), "status", std::chrono::seconds(20)).answer,
              "messages 2 last 0 0 activations 0");
    const pid_t pid = entry.process->Pid();
    manager.reset();
    bool gone = false;
    // Polls /proc for up to 500 × 20 ms = 10 s; the third field of stat is the state, and an
    // unreadable file or "Z" (exited but not yet reaped) counts as gone.
    for (int i = 0; i < 500 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string number, name, state;
        gone = !(stat >> number >> name >> state) || state == "Z";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(gone);
    ::kill(pid, SIGKILL);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace kv::launcher
