/*
 * Drives the launcher's widgets with QTest mouse events and reads back what the screen shows. Each
 * wait runs the event loop under a time limit, so a stuck step returns false instead of hanging.
 * Clicks land at the centre of the target's geometry, or on the text of a tree row. ModalAnswer
 * polls from a timer owned by the application, so the timer keeps firing inside a modal window's
 * own loop, and it shares its flags with that timer through shared pointers. Pictures are taken
 * from the screen or from the widget, are saved only when KV_SHOT_DIR is set, and are measured by
 * counting colours and comparing channels.
 */
#include "launcher/app/tests/ScreenDriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace kv::launcher::e2e {

namespace {

// This is the ModalAnswer timer interval, so a modal window is found within about 25 ms of
// showing.
constexpr int PollMilliseconds = 25;

QString WithoutAccelerator(QString text)
{
    // Every "&" is dropped, so "&File" and "File" compare equal.
    return text.remove(QLatin1Char('&'));
}

} // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return QTest::qWaitFor(done, static_cast<int>(limit.count()));
}

bool WaitShown(QWidget& widget, std::chrono::milliseconds limit)
{
    // This is a QPointer, so the condition reads null instead of a dangling pointer if the window
    // is deleted during the wait.
    QPointer<QWidget> window = widget.window();
    const bool exposed = WaitUntil(
        [&] { return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed(); },
        limit);
    // What was exposed gets painted by the events queued now.
    QApplication::processEvents();
    QTest::qWait(50);
    return exposed;
}

QAction* ActionNamed(const QMenu& menu, const QString& text)
{
    // The exact text is tried first, then both texts with their "&" removed.
    for (QAction* action : menu.actions())
        if (action->text() == text || WithoutAccelerator(action->text()) == WithoutAccelerator(text)) return action;
    return nullptr;
}

bool OpenMenuBarMenu(QMainWindow& window, const QString& title)
{
    QMenuBar* bar = window.menuBar();
    for (QAction* action : bar->actions()) {
        if (!action->menu() || WithoutAccelerator(action->text()) != WithoutAccelerator(title)) continue;
        const QPoint at = bar->actionGeometry(action).center();
        // The pointer moves to the action first, as a person's would, and then clicks at the same
        // point.
        QTest::mouseMove(bar, at);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
        // The result says whether the popup's window was exposed within 10 s, not within the step
        // limit.
        return WaitShown(*action->menu(), 10s);
    }
    return false;
}

bool ClickMenuAction(QMenu& menu, const QString& text)
{
    QAction* action = ActionNamed(menu, text);
    // The action needs a shown menu, since it is clicked at its place inside the menu.
    if (!action || !action->isEnabled() || !action->isVisible() || !menu.isVisible()) return false;
    const QPoint at = menu.actionGeometry(action).center();
    QTest::mouseMove(&menu, at);
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

void ClickRow(QTreeWidget& tree, QTreeWidgetItem& item)
{
    tree.scrollToItem(&item);
    const QRect row = tree.visualItemRect(&item);
    // On the text, right of the picture: where a person aims.
    const QPoint at(row.left() + std::min(row.width() / 2, 40), row.center().y());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

ModalAnswer::ModalAnswer(std::function<QWidget*()> find, std::function<void(QWidget&)> answer,
                         std::chrono::milliseconds limit)
{
    // The timer is parented to qApp, so it runs in whatever loop is active; the destructor
    // schedules its deletion.
    timer_ = new QTimer(qApp);
    timer_->setInterval(PollMilliseconds);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    QObject::connect(timer_, &QTimer::timeout, timer_,
                     [timer = timer_.data(), find = std::move(find), answer = std::move(answer), deadline,
                      answered = answered_, timedOut = timedOut_] {
                         if (QWidget* shown = find(); shown && shown->isVisible()) {
                             // The timer stops before `answer` runs, so a nested loop inside
                             // `answer` cannot fire it again and answer twice.
                             timer->stop();
                             *answered = true;
                             answer(*shown);
                             return;
                         }
                         if (std::chrono::steady_clock::now() < deadline) return;
                         timer->stop();
                         *timedOut = true;
                         // Whatever keeps its own loop running would keep the test waiting.
                         if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
                     });
    timer_->start();
}

ModalAnswer::~ModalAnswer()
{
    if (!timer_) return;
    timer_->stop();
    timer_->deleteLater();
}

std::unique_ptr<ModalAnswer> AnswerMessageBox(const QString& button, BoxSeen& seen, const char* shotName)
{
    return std::make_unique<ModalAnswer>(
        [] { return VisibleTopLevel<QMessageBox>(); },
        [button, &seen, shotName](QWidget& shown) {
            // This cast holds because `find` yields only a QMessageBox.
            auto& box = static_cast<QMessageBox&>(shown);
            seen.caption = box.windowTitle().toStdString();
            seen.text = box.text().toStdString();
            // This waits until the box is painted, so the shot shows its content.
            WaitShown(box, 10s);
            if (shotName) KeepShot(ScreenImage(box), shotName);
            for (QAbstractButton* candidate : box.buttons()) {
                if (candidate->text() != button) continue;
                seen.clicked = button.toStdString();
                QTest::mouseClick(candidate, Qt::LeftButton);
                return;
            }
            // When no button has that text, the box is closed and `clicked` stays empty.
            box.close();
        });
}

QImage ScreenImage(QWidget& window)
{
    // What the last events changed is painted and reaches the X server in the next few turns.
    QTest::qWait(150);
    QScreen* screen = window.screen();
    if (!screen) return {};
    const QRect frame = window.frameGeometry();
    // Window id 0 means the whole screen, cut to the frame rectangle, decorations included.
    return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage WidgetImage(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void KeepShot(const QImage& image, const char* name)
{
    const char* folder = std::getenv("KV_SHOT_DIR");
    if (!folder || !*folder) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    // For example, the name "main" saves as main.png inside the folder, which mkpath creates when
    // it is missing.
    image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(name) + ".png"), "PNG");
}

int ColourCount(const QImage& image, const QRect& area)
{
    std::set<QRgb> colours;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF);
    return static_cast<int>(colours.size());
}

int ChannelDistance(QRgb pixel, const QColor& colour)
{
    // For example, pixel 10,200,30 against 20,190,90 gives max(10,10,60) = 60.
    return std::max({std::abs(qRed(pixel) - colour.red()), std::abs(qGreen(pixel) - colour.green()),
                     std::abs(qBlue(pixel) - colour.blue())});
}

std::string RgbText(QRgb pixel)
{
    // For example, this gives "10,200,30", with alpha left out.
    return std::to_string(qRed(pixel)) + ',' + std::to_string(qGreen(pixel)) + ',' + std::to_string(qBlue(pixel));
}

} // namespace kv::launcher::e2e
