// The page's keys win over the window's shortcuts, but for Backspace, Enter, Left and Right.

#include "launcher/ui/TWebBrowserBRKeys.h"

#include <QAction>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

TEST(BrowserKeys, PageTakesEveryKeyButFourOfTheirOwnWay)
{
    struct Case { int key; Qt::KeyboardModifiers modifiers; bool page; };
    const std::vector<Case> cases{
        {Qt::Key_F, Qt::ControlModifier, true},   {Qt::Key_F5, Qt::NoModifier, true},
        {Qt::Key_C, Qt::ControlModifier, true},   {Qt::Key_Up, Qt::NoModifier, true},
        {Qt::Key_Left, Qt::KeypadModifier, true}, {Qt::Key_Right, Qt::KeypadModifier, true},
        {Qt::Key_Backspace, Qt::NoModifier, false}, {Qt::Key_Return, Qt::NoModifier, false},
        {Qt::Key_Enter, Qt::KeypadModifier, false}, {Qt::Key_Left, Qt::NoModifier, false},
        {Qt::Key_Right, Qt::AltModifier, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageTakesKey(c.key, c.modifiers), c.page) << c.key;
}

// A window shortcut on a key the page takes does not fire while the page has the focus; one on
// Backspace still does.
TEST(BrowserKeys, WindowShortcutsGiveWayToThePage)
{
    QWidget window;
    auto* page = new QWidget(&window);   // a page that edits nothing: no key of its own
    page->setFocusPolicy(Qt::StrongFocus);
    (new QVBoxLayout(&window))->addWidget(page);
    BrowserKeyFilter filter;
    page->installEventFilter(&filter);
    int find = 0, back = 0;
    auto* findAction = new QAction(&window);
    findAction->setShortcut(QKeySequence(Qt::Key_F3));
    QObject::connect(findAction, &QAction::triggered, [&] { ++find; });
    auto* backAction = new QAction(&window);
    backAction->setShortcut(QKeySequence(Qt::Key_Backspace));
    QObject::connect(backAction, &QAction::triggered, [&] { ++back; });
    window.addActions({findAction, backAction});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));   // window shortcuts need the active window
    page->setFocus();
    QTest::keyClick(page, Qt::Key_F3);
    QTest::keyClick(page, Qt::Key_Backspace);
    EXPECT_EQ(find, 0);
    EXPECT_EQ(back, 1);
    page->removeEventFilter(&filter);
    QTest::keyClick(page, Qt::Key_F3);
    EXPECT_EQ(find, 1);   // the shortcut itself works
}

} // namespace
} // namespace kv::launcher
