#pragma once
// What the end-to-end test does with the launcher on a real X display, as a person would: waits
// that end (a hung step fails instead of hanging), mouse clicks on menus, buttons and list rows,
// modal windows answered from a timer (their own loop runs while they show), and pictures of what
// is on screen kept for review in KV_SHOT_DIR.

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QMainWindow;
class QMenu;
class QMessageBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv::launcher::e2e {

using namespace std::chrono_literals;

// The longest any one step may take.
inline constexpr std::chrono::milliseconds StepLimit = 60s;

// Runs the event loop until `done` holds; false when `limit` passed first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = StepLimit);
// Waits until the window of `widget` is on the screen and painted.
bool WaitShown(QWidget& widget, std::chrono::milliseconds limit = StepLimit);

// The first visible top-level widget of that class (a QObject cast, so base classes match too).
template <class Widget>
Widget* VisibleTopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Widget*>(widget); found && found->isVisible()) return found;
    return nullptr;
}

// The action of `menu` whose text is `text` (with or without its "&"); null when none is.
QAction* ActionNamed(const QMenu& menu, const QString& text);
// Opens the menu bar's menu `title` with a click, as the mouse does; false when it did not open.
bool OpenMenuBarMenu(QMainWindow& window, const QString& title);
// Clicks the action `text` of the open `menu`; false when the menu shows no such enabled action.
bool ClickMenuAction(QMenu& menu, const QString& text);
// Clicks the row of `item`, so it becomes the tree's current and only selected row.
void ClickRow(QTreeWidget& tree, QTreeWidgetItem& item);

// A modal window answered when it shows: a timer looks for it every few milliseconds (the
// window's own event loop runs the timer) and hands it to `answer` once. When none shows within
// the limit, `Answered()` stays false; a modal window still up then is rejected, so nothing hangs.
class ModalAnswer {
public:
    ModalAnswer(std::function<QWidget*()> find, std::function<void(QWidget&)> answer,
                std::chrono::milliseconds limit = StepLimit);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool Answered() const { return *answered_; }
    bool TimedOut() const { return *timedOut_; }

private:
    QPointer<QTimer> timer_;
    std::shared_ptr<bool> answered_ = std::make_shared<bool>(false);
    std::shared_ptr<bool> timedOut_ = std::make_shared<bool>(false);
};

// What a message box showed and which button was clicked.
struct BoxSeen {
    std::string caption;
    std::string text;
    std::string clicked;
};
// Answers the next message box by clicking its button `button`, noting what it showed in `seen`.
std::unique_ptr<ModalAnswer> AnswerMessageBox(const QString& button, BoxSeen& seen, const char* shotName = nullptr);

// The window's image as the X server shows it (not a fresh rendering of the widget).
QImage ScreenImage(QWidget& window);
// The image of `widget` alone as it stands inside its shown window.
QImage WidgetImage(QWidget& widget);
// Saves `image` as <name>.png in the folder KV_SHOT_DIR names; silent without it.
void KeepShot(const QImage& image, const char* name);

// How many different colours the rectangle holds: a painted picture has many, a blank one one.
int ColourCount(const QImage& image, const QRect& area);
// The largest difference of one channel between the pixel and the colour.
int ChannelDistance(QRgb pixel, const QColor& colour);
std::string RgbText(QRgb pixel);

} // namespace kv::launcher::e2e
