// The grid's keyboard: the key-down tables (with and without Ctrl), the key-press steps (read-only
// pick lists, paste, the numeric filter) and the standard keys of the data grid rebuilt on the
// table view (Up, Down appending at the end, Page keys, Tab, Enter, Esc, F2, Insert).

#include "uikit/grid/TDBGridBr.h"

#include "uikit/grid/GridExceptions.h"
#include "uikit/grid/NumericKeys.h"
#include "uikit/grid/TDBGridInplaceEditBR.h"

#include "platform/result/PlatformExceptions.h"
#include "runtime/dataset/DataSet.h"
#include "runtime/dataset/FieldKinds.h"
#include "runtime/text/Utf32.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <algorithm>

namespace kv::uikit {

namespace {

constexpr char32_t kPaste = 22;   // Ctrl+V as a character

bool isNumeric(const TField* field) { return dynamic_cast<const TNumericField*>(field) != nullptr; }

std::string fill(std::string_view format, const std::string& value)
{
    std::string text(format);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

} // namespace

bool TDBGridBr::pickListLocked() const
{
    const int column = SelectedIndex();
    return readOnlyPickList_ && EditorShowing() && column >= 0 && !columns_[std::size_t(column)].PickList.isEmpty();
}

bool TDBGridBr::CanAppend() const
{
    TDataSet* ds = DataSet();
    return !readOnly_ && (options_ & dgEditing) && ds && ds->CanModify();
}

// ---- Key down ------------------------------------------------------------------------------------

void TDBGridBr::keyPressEvent(QKeyEvent* event)
{
    guardedGridCall(this, [&] {
        // A key that reached the grid while its editor shows belongs to the editor.
        // (A key the editor ignored comes back here through its parent: it stops.)
        if (TDBGridInplaceEditBR* editor = InplaceEditor()) {
            if (forwarding_) return;
            forwarding_ = true;
            QApplication::sendEvent(editor, event);
            forwarding_ = false;
            return;
        }
        if (GridKeyDown(event)) return;
        const char32_t ch = (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_V
                                ? kPaste
                                : (event->text().isEmpty() ? 0 : event->text().toUcs4().value(0));
        if (ch >= 32 || ch == kPaste) {
            if (GridKeyPress(QString::fromUcs4(&ch, 1), event->modifiers())) return;
        }
        if (!standardKey(event)) QTableView::keyPressEvent(event);
    });
}

// The key-down steps; true when the key was consumed (done or dropped).
bool TDBGridBr::GridKeyDown(QKeyEvent* event)
{
    int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (readOnly_ || !(options_ & dgEditing)) return false;
    if (OnKeyDown) {
        OnKeyDown(this, key, mods);
        if (key == 0) return true;
    }
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return false;

    if (pickListLocked()) {
        static const int allowed[] = {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape,
                                      Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,
                                      Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
        if (std::find(std::begin(allowed), std::end(allowed), key) == std::end(allowed)) return true;
    }
    const bool rowSelect = options_ & dgRowSelect;
    const bool leftBlocked = fixedCols_ > 0 && !rowSelect && SelectedIndex() <= FirstScrollableColumn();
    if (mods & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_End:
        case Qt::Key_Home:
            return true;
        case Qt::Key_Left:
            return leftBlocked;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (EditorShowing() && !CommitEditor()) return true;
            ds->DisableControls();
            try {
                key == Qt::Key_Up ? ds->First() : ds->Last();
            } catch (...) {
                ds->EnableControls();
                throw;
            }
            ds->EnableControls();
            return true;
        }
        case Qt::Key_Insert:
            if (canInsert_ && CanAppend()) {
                if (EditorShowing() && !CommitEditor()) return true;
                ds->Insert();
            }
            return true;
        case Qt::Key_Delete:
            DeleteRows();
            return true;
        default:
            return false;
        }
    }
    switch (key) {
    case Qt::Key_Home:
        if (ColumnCount() <= 1 || rowSelect) return false;
        setSelectedIndex(FirstScrollableColumn());
        return true;
    case Qt::Key_Left:
        return leftBlocked;
    case Qt::Key_Up:
        if (!OnArrowUp) return false;
        OnArrowUp(this);
        return true;
    case Qt::Key_Down:
        if (OnArrowDown) {
            OnArrowDown(this);
            return true;
        }
        if (!canInsert_) {
            // No new record may come from Down: at the last record the key goes no further.
            if (ds->State() == dsInsert) return false;
            if (EditorShowing() && !CommitEditor()) return true;
            if (ds->MoveBy(1) == 0) return true;
            ds->MoveBy(-1);
        }
        return false;
    case Qt::Key_Insert:
        return true;
    case Qt::Key_Delete:
        if (EditorShowing()) return false;   // the editor deletes text; Ctrl+Delete deletes rows
        DeleteRows();
        return true;
    case Qt::Key_F7:
        if (!EditorShowing() && ShowEditor()) {
            TDBGridInplaceEditBR* editor = InplaceEditor();
            if (editor->EditStyle() == TEditStyle::Ellipsis) editor->EditButtonClick();
            else HideEditor();
        }
        return true;
    default:
        return false;
    }
}

bool TDBGridBr::GridKey(QKeyEvent* event) { return GridKeyDown(event) || standardKey(event); }

// ---- Key press -----------------------------------------------------------------------------------

bool TDBGridBr::GridKeyPress(const QString& text, Qt::KeyboardModifiers)
{
    if (readOnly_ || !(options_ & dgEditing) || text.isEmpty()) return false;
    const char32_t ch = text.toUcs4().value(0);
    bool refused = pickListLocked();
    if (!refused && ch == kPaste) {
        if (!ShowEditor()) return true;
        TDBGridInplaceEditBR* editor = InplaceEditor();
        if (!editor->hasSelectedText() && editor->cursorPosition() == 0) editor->selectAll();
    }
    if (!refused && isNumeric(SelectedField())) {
        try {
            refused = !CheckNumericKey(ch);
        } catch (...) {
            HideEditor();   // the cell keeps its text
            throw;
        }
    }
    if (refused) {
        QApplication::beep();
        return true;
    }
    if (ch == kPaste) {
        pasteClipboard();
        return true;
    }
    if (EditorShowing() || ch < 32) return false;   // the editor types it
    if (!ShowEditor()) return false;
    InplaceEditor()->insert(text);
    return true;
}

// The clipboard goes into the editor and is posted at once, as Enter does.
void TDBGridBr::pasteClipboard()
{
    TDBGridInplaceEditBR* editor = InplaceEditor();
    if (!editor) return;
    editor->insert(QGuiApplication::clipboard()->text());
    editor->setModified(true);
    editor->setCursorPosition(0);
    enterKey();
    HideEditor();
}

// The editor as the numeric filter sees it: its text and selection, or the cell's text wholly
// selected when it is not showing (typing would replace it).
static EditorText editorTextOf(TDBGridInplaceEditBR* editor, TField& field)
{
    EditorText result;
    if (!editor) {
        result.text = field.Text();
        result.selLength = int(result.text.size());
        return result;
    }
    const QString text = editor->text();
    const int start = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
    const int length = editor->hasSelectedText() ? int(editor->selectedText().size()) : 0;
    result.text = text.toStdString();
    result.selStart = int(text.left(start).toUtf8().size());
    result.selLength = int(text.mid(start, length).toUtf8().size());
    return result;
}

bool TDBGridBr::CheckNumericKey(char32_t key)
{
    TField* field = SelectedField();
    if (!isNumeric(field)) return true;
    const std::string format = NumericFormatOf(field->DisplayFormat(), field->EditMask());
    const char separator = formatSettings().decimalSeparator;
    const EditorText editor = editorTextOf(InplaceEditor(), *field);
    if (key == kPaste) {
        const QString clip = QGuiApplication::clipboard()->text();
        if (clip.isEmpty()) return true;
        const std::string candidate = editor.replaced(clip.toStdString());
        for (char32_t c : text::toUtf32(candidate)) {
            if (!field->IsValidChar(c))
                throw EKovexControl(grid_text::NotNumericCode, fill(grid_text::NotNumeric, candidate), candidate);
        }
        return FitsDisplayFormat(candidate, format, separator);
    }
    const NumericKeyResult result = CheckNumericChar(key, editor, format, separator);
    if (result.replaceText) {
        TDataSet* ds = DataSet();
        if (DataSource() && !readOnly_ && field->CanModify() && ds->State() == dsBrowse) ds->Edit();
        if (ShowEditor()) {
            TDBGridInplaceEditBR* shown = InplaceEditor();
            shown->setText(QString::fromStdString(result.newText));
            shown->setModified(true);
            shown->setCursorPosition(QString::fromStdString(result.newText.substr(0, std::size_t(result.caret))).size());
        }
    }
    return result.accepted;
}

// ---- The standard keys -------------------------------------------------------------------------------

void TDBGridBr::moveRecords(int distance)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || distance == 0) return;
    if (EditorShowing() && !CommitEditor()) return;
    ds->MoveBy(distance);
}

// Down on the last record appends a new one where the grid may insert; a new record left untouched
// stays where it is.
void TDBGridBr::downKey()
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    if (EditorShowing() && !CommitEditor()) return;
    if (ds->State() == dsInsert && !ds->Modified()) return;
    const bool moved = ds->MoveBy(1) != 0;
    if (!moved && canInsert_ && CanAppend()) ds->Append();
}

// Up from a new record left untouched drops it.
void TDBGridBr::upKey()
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    if (EditorShowing() && !CommitEditor()) return;
    if (ds->State() == dsInsert && !ds->Modified()) {
        ds->Cancel();
        return;
    }
    ds->MoveBy(-1);
}

void TDBGridBr::tabKey(bool forward)
{
    const int column = SelectedIndex();
    if (column < 0) return;
    if (EditorShowing() && !CommitEditor()) return;
    const int first = FirstScrollableColumn();
    if (forward && column + 1 < ColumnCount()) return setSelectedIndex(column + 1);
    if (!forward && column - 1 >= first) return setSelectedIndex(column - 1);
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    if (forward) {
        downKey();
        setSelectedIndex(first);
    } else {
        if (ds->Bof() || ds->RecNo() <= 1) return;
        upKey();
        setSelectedIndex(ColumnCount() - 1);
    }
}

// Esc first drops what the editor holds; with nothing typed it cancels the record's edit.
void TDBGridBr::escapeKey()
{
    TDBGridInplaceEditBR* editor = InplaceEditor();
    if (editor && editor->isModified()) {
        HideEditor();
        return;
    }
    HideEditor();
    TDataSet* ds = DataSet();
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Cancel();
}

// Enter hands the editor's text to the field and posts the record; without an editor it opens it.
void TDBGridBr::enterKey()
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    const bool editing = EditorShowing();
    if (editing && !CommitEditor()) return;
    if (ds->State() == dsEdit || ds->State() == dsInsert) {
        if (editing || ds->Modified()) ds->Post();
        return;
    }
    if (!editing) ShowEditor();
}

// The keys the data grid handles itself; false for the others (the table view's own handling).
bool TDBGridBr::standardKey(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        upKey();
        return true;
    case Qt::Key_Down:
        downKey();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)) - 1);
        moveRecords(event->key() == Qt::Key_PageUp ? -page : page);
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!(options_ & dgTabs) || ctrl) return false;
        tabKey(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        enterKey();
        return true;
    case Qt::Key_Escape:
        escapeKey();
        return true;
    case Qt::Key_F2:
        ShowEditor();
        return true;
    case Qt::Key_Insert:
        if (event->modifiers() == Qt::NoModifier && canInsert_ && CanAppend()) {
            if (EditorShowing() && !CommitEditor()) return true;
            DataSet()->Insert();
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: {
        if (options_ & dgRowSelect) return true;
        if (EditorShowing() && !CommitEditor()) return true;
        const int column = SelectedIndex();
        const int first = FirstScrollableColumn();
        const int last = ColumnCount() - 1;
        const int target = event->key() == Qt::Key_Left    ? std::max(column - 1, first)
                           : event->key() == Qt::Key_Right ? std::min(column + 1, last)
                           : event->key() == Qt::Key_Home  ? first
                                                           : last;
        setSelectedIndex(target);
        return true;
    }
    default:
        return false;
    }
}

// Leaving the grid drops a new record nobody typed into (dgCancelOnExit).
void TDBGridBr::focusLeftGrid()
{
    TDataSet* ds = DataSet();
    if (!(options_ & dgCancelOnExit) || !ds || !ds->Active()) return;
    if (ds->State() == dsInsert && !ds->Modified() && !EditorShowing()) ds->Cancel();
}

} // namespace kv::uikit
