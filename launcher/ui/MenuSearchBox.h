#pragma once
// The search box of the main window's tool bar ("Buscar (F3):"): an editable drop-down whose items
// are the menu items found for the words typed. Every key stops the window's search timer and any
// key but Enter and Escape starts it again, so the search runs half a second after the last key.
// Enter opens the item whose text the box holds, as does picking an item in the drop-down; Escape
// hands back to the current module and never reaches the window (which would close).
//
// While the drop-down is open, typing goes on in the box: the keys that edit text are passed to it,
// the list keeps the keys that move through it.

#include "launcher/ui/MenuSearch.h"

#include <QComboBox>

#include <functional>
#include <vector>

class QTimer;

namespace kv::launcher {

class MenuSearchBox final : public QComboBox {
    Q_OBJECT
public:
    // What the box asks of the window's modules; a hook left empty does nothing.
    struct Hooks {
        std::function<std::vector<MenuSearchResult>(const std::vector<std::string>& foldedWords)> search;
        std::function<void(const MenuSearchResult& result)> open;
        std::function<void()> escape;
    };

    MenuSearchBox(QTimer* timer, QWidget* parent = nullptr);

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // The text the search looks for: with an automatic completion's tail selected, the part before it.
    QString SearchText() const;
    // What the timer runs: the results of the words replace the items and drop down; a blank text
    // or no match closes the drop-down.
    void Search();
    // Opens the result at that row, then clears the box.
    void OpenResult(int row);
    const std::vector<MenuSearchResult>& Results() const { return results_; }

protected:
    // Keys reach the box itself (it holds the focus) or, sent there, its text field.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool BoxKey(QKeyEvent& key);
    bool ListKey(QKeyEvent& key);
    void ShowResults(std::vector<MenuSearchResult> results);

    QTimer* timer_;
    Hooks hooks_;
    std::vector<MenuSearchResult> results_;
};

} // namespace kv::launcher
