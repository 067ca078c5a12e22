// The pick list's incremental search and mouse.

#include "uikit/grid/TPopupListbox.h"

#include "runtime/core/Seams.h"

#include <QKeyEvent>

namespace kv::uikit {

namespace {
// A key counts as a pause only when the gap is strictly greater than this: a key 2001 ms after the
// last starts a new search, one at exactly 2000 ms still appends.
constexpr auto kSearchPause = std::chrono::milliseconds(2000);
constexpr int kSearchLength = 32;
} // namespace

TPopupListbox::TPopupListbox(QWidget* parent) : QListWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setUniformItemSizes(true);
}

void TPopupListbox::keyPressEvent(QKeyEvent* event)
{
    // These keys only empty the search text and are not passed on, so the current row stays where
    // it is.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape) {
        searchText_.clear();
        return;
    }
    const QString typed = event->text();
    // Keys with no printable text, such as arrows and Enter, go to the list's own navigation. Only
    // the first character of the typed text joins the search.
    if (typed.isEmpty() || !typed[0].isPrint()) {
        QListWidget::keyPressEvent(event);
        return;
    }
    const auto now = kv::clock().steadyNow();
    // lastKey_ stays empty until the first printable key, so that key never counts as a pause.
    if (lastKey_ && now - *lastKey_ > kSearchPause) searchText_.clear();
    lastKey_ = now;
    // Once the text is full, further characters are dropped, but the scan below still runs and the
    // time is still recorded.
    if (searchText_.size() < kSearchLength) searchText_ += typed[0];
    // The scan runs from the top and stops at the first match; with no match the current row is
    // kept. With items Perno and Pieza, "p" selects Perno and "pi" then moves to Pieza.
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(searchText_, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            break;
        }
    }
}

void TPopupListbox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QListWidget::mousePressEvent(event);
    mouse_.Press(event->position().toPoint());
}

void TPopupListbox::mouseMoveEvent(QMouseEvent* event)
{
    // The tracker sees moves only while it is tracking and the left button is held; any other move
    // goes to the list's default handling.
    if (!mouse_.Tracking() || !(event->buttons() & Qt::LeftButton)) return QListWidget::mouseMoveEvent(event);
    mouse_.Move(event->position().toPoint());
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QListWidget::mouseReleaseEvent(event);
    // Every left release emits, carrying whatever mouse_.Release returns for the release point.
    emit released(mouse_.Release(event->position().toPoint()));
}

void TPopupListbox::hideEvent(QHideEvent* event)
{
    // Cancelling on hide stops a press that began before hiding from carrying into the next
    // showing.
    mouse_.Cancel();
    QListWidget::hideEvent(event);
}

} // namespace kv::uikit
