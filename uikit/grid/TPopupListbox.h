#pragma once
// TPopupListbox: the drop-down of a pick-list cell, a bordered top-most tool window that never
// takes the focus (the cell's editor keeps it and forwards keys). Typing searches: a character
// more than 2000 ms after the last one starts a new search text, the text holds at most 32
// characters, and the first item starting with it (ignoring case) is selected. Backspace and Esc
// clear it. The clock is the runtime's seam, so tests move time by hand. The mouse selects by
// press, drag and release (ListMouseTracking.h).

#include "uikit/grid/ListMouseTracking.h"

#include <QListWidget>

#include <chrono>
#include <optional>

namespace kv::uikit {

class TPopupListbox : public QListWidget {
    Q_OBJECT
public:
    explicit TPopupListbox(QWidget* parent = nullptr);

    const QString& SearchText() const noexcept { return searchText_; }
    void ClearSearch() { searchText_.clear(); }

signals:
    // A left release in the list: `inside` when it landed on the list.
    void released(bool inside);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString searchText_;
    std::optional<std::chrono::steady_clock::time_point> lastKey_;
    ListMouseTracking mouse_{*this};
};

} // namespace kv::uikit
