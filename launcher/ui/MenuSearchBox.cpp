#include "launcher/ui/MenuSearchBox.h"

#include "launcher/ui/TWindowLocker.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace kv::launcher {

namespace {

constexpr int BoxWidth = 260;

bool IsEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

// Keys that change the box's text; the open list keeps the others (arrows, pages, Enter, Escape).
bool EditsText(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        return !key.text().isEmpty() && key.text().at(0).isPrint();
    }
}

// The width of the widest line, measured on the longest lines only: a search may give thousands, and
// measuring every one would cost more than the search.
int WidestLine(QStringList lines, const QFontMetrics& metrics)
{
    constexpr qsizetype Measured = 50;
    if (lines.size() > Measured) {
        std::nth_element(lines.begin(), lines.begin() + Measured, lines.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
        lines.resize(Measured);
    }
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

MenuSearchBox::MenuSearchBox(QTimer* timer, QWidget* parent) : QComboBox(parent), timer_(timer)
{
    setObjectName("cbBuscar");
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumWidth(BoxWidth);
    setMaxVisibleItems(DropDownRows(0));
    // One line of one font per row: the list need not measure each row.
    if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
    lineEdit()->installEventFilter(this);
    // Installed after the drop-down's own filter, so this one sees the list's keys first.
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int row) { OpenResult(row); });
    connect(timer_, &QTimer::timeout, this, [this] {
        timer_->stop();
        Search();
    });
}

QString MenuSearchBox::SearchText() const
{
    const QLineEdit* edit = lineEdit();
    return edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text();
}

bool MenuSearchBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QComboBox::eventFilter(watched, event);
    auto& key = static_cast<QKeyEvent&>(*event);
    if (watched == lineEdit()) return BoxKey(key);
    if (watched == view()) return ListKey(key);
    return QComboBox::eventFilter(watched, event);
}

void MenuSearchBox::keyPressEvent(QKeyEvent* event)
{
    if (BoxKey(*event)) event->accept();
    else QComboBox::keyPressEvent(event);
}

bool MenuSearchBox::BoxKey(QKeyEvent& key)
{
    timer_->stop();
    if (IsEnter(key)) {
        // Taken here: the box's own handling would pick an item a second time.
        if (!lineEdit()->text().isEmpty())
            OpenResult(findText(lineEdit()->text(), Qt::MatchExactly | Qt::MatchCaseSensitive));
        return true;
    }
    if (key.key() == Qt::Key_Escape) {
        hidePopup();
        try {
            if (hooks_.escape) hooks_.escape();
        } catch (...) {
            // As in Search.
        }
        return true;
    }
    timer_->start();
    return false;
}

bool MenuSearchBox::ListKey(QKeyEvent& key)
{
    if (!EditsText(key)) return false;
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                   static_cast<quint16>(key.count()));
    QCoreApplication::sendEvent(lineEdit(), &copy);
    return true;
}

void MenuSearchBox::Search()
{
    const std::vector<std::string> words = FoldedSearchWords(SearchText().toStdString());
    if (words.empty()) {
        hidePopup();
        return;
    }
    WindowLock lock(window());
    std::vector<MenuSearchResult> results;
    try {
        if (hooks_.search) results = hooks_.search(words);
    } catch (...) {
        // The modules show their own errors; nothing may leave the timer's handler.
    }
    ShowResults(std::move(results));
}

void MenuSearchBox::ShowResults(std::vector<MenuSearchResult> results)
{
    if (results.empty()) {
        hidePopup();
        return;
    }
    // Filling the items would put the first one in the box: the typed text and its selected
    // completion are put back as they were.
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = edit->selectedText().size();
    const QSignalBlocker quiet(this);
    hidePopup();
    clear();
    results_ = std::move(results);
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(results_.size()));
    for (const MenuSearchResult& result : results_) lines << QString::fromStdString(result.text);
    addItems(lines);
    setCurrentIndex(-1);
    edit->setText(text);
    if (selectionLength > 0) edit->setSelection(selectionStart, selectionLength);
    else edit->setCursorPosition(cursor);
    setMaxVisibleItems(DropDownRows(results_.size()));
    // Paths are long: the list is as wide as its widest line, never narrower than the box.
    const int scrollBar = view()->verticalScrollBar()->sizeHint().width();
    view()->setMinimumWidth(std::max(width(), WidestLine(lines, view()->fontMetrics()) + scrollBar + 8));
    showPopup();
}

void MenuSearchBox::OpenResult(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= results_.size()) return;
    const MenuSearchResult result = results_[static_cast<std::size_t>(row)];   // opening may search again
    hidePopup();
    clearEditText();
    try {
        if (hooks_.open) hooks_.open(result);
    } catch (...) {
        // As in Search: the modules show their errors themselves.
    }
}

} // namespace kv::launcher
