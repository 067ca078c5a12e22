// The cell editor: its style, its button, its two drop-down lists and the keys it keeps or passes on.

#include "uikit/grid/TDBGridInplaceEditBR.h"

#include "uikit/grid/GridExceptions.h"
#include "uikit/grid/TDBGridBr.h"
#include "uikit/grid/TDBLookupListBoxBr.h"
#include "uikit/grid/TPopupListbox.h"

#include "runtime/dataset/DataSet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>
#include <span>
#include <sstream>

namespace kv::uikit {

namespace {

// Splits KeyFields on ';', skipping empty names (as from "A;;B" or a trailing ';'), and resolves
// each name in the lookup field's own dataset. For example, "A;B" gives [A, B]. A single unknown
// name makes the whole result empty, so callers treat that lookup as having no keys.
std::vector<TField*> keyFieldsOf(const TField& lookup)
{
    std::vector<TField*> fields;
    std::stringstream in(lookup.KeyFields());
    for (std::string name; std::getline(in, name, ';');) {
        if (name.empty()) continue;
        TField* key = lookup.DataSet()->FindField(name);
        if (!key) return {};
        fields.push_back(key);
    }
    return fields;
}

bool keysModifiable(const TField& lookup)
{
    const auto keys = keyFieldsOf(lookup);
    // The empty check is needed because std::all_of is true on an empty range; without it,
    // unresolved keys would count as modifiable.
    return !keys.empty() && std::all_of(keys.begin(), keys.end(), [](TField* k) { return k->CanModify(); });
}

// One key gives its plain value, and several give a variant array in KeyFields order. This is the
// same shape SetSource stores per record, so the list's key comparison can match it.
Variant keyValueOf(const TField& lookup)
{
    const auto keys = keyFieldsOf(lookup);
    if (keys.size() == 1) return keys[0]->AsVariant();
    std::vector<Variant> parts;
    for (TField* key : keys) parts.push_back(key->AsVariant());
    return VarArrayOf(std::span<const Variant>(parts));
}

// Writes back the shape keyValueOf produces. With several keys, element i of an array goes to key
// i, and a non-array value (such as the Null from Delete) nulls every key.
void setKeyValue(const TField& lookup, const Variant& value)
{
    const auto keys = keyFieldsOf(lookup);
    if (keys.size() == 1) return keys[0]->setAsVariant(value);
    for (std::size_t i = 0; i < keys.size(); ++i)
        {
        const std::int32_t index[] = {std::int32_t(i)};
        keys[i]->setAsVariant(value.isArray() ? value.array().get(index) : Variant::null());
    }
}

} // namespace

// The button is as wide as the style's scroll bar. Mouse tracking makes mouseMoveEvent fire with
// no button held, which the cursor switch over the button needs.
TDBGridInplaceEditBR::TDBGridInplaceEditBR(TDBGridBr& grid, int dataColumn, QWidget* parent)
    : QLineEdit(parent), grid_(grid), column_(dataColumn),
      buttonWidth_(style()->pixelMetric(QStyle::PM_ScrollBarExtent))
{
    setFrame(false);
    setMouseTracking(true);
}

TDBGridInplaceEditBR::~TDBGridInplaceEditBR()
{
    // The lists are top-level windows: they go with the editor.
    delete pickList_;
    delete dataList_;
}

// Looked up through the grid on each call and may be null, so every caller checks it.
TField* TDBGridInplaceEditBR::field() const { return grid_.FieldOf(column_); }

// An empty rect for Simple means contains() is always false, so no press ever hits a button. For
// example, an editor 120 wide with a 16-wide button gets x = 104 left to right, or 0 right to
// left.
QRect TDBGridInplaceEditBR::ButtonRect() const
{
    if (editStyle_ == TEditStyle::Simple) return {};
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - buttonWidth_;
    return {x, 0, buttonWidth_, height()};
}

void TDBGridInplaceEditBR::UpdateContents()
{
    TField* f = field();
    // With no field or a column past the grid's columns, the previous style and read-only state
    // stay as they were.
    if (!f || column_ >= grid_.ColumnCount()) return;
    const TColumnBr& column = grid_.Columns(column_);
    TDataSet* ds = grid_.DataSet();
    // An explicit button style wins: Ellipsis gives Ellipsis, and any other non-auto style gives
    // Simple.
    if (column.ButtonStyle != TColumnButtonStyle::cbsAuto) {
        editStyle_ = column.ButtonStyle == TColumnButtonStyle::cbsEllipsis ? TEditStyle::Ellipsis : TEditStyle::Simple;
    } else if (f->FieldKind() == fkLookup && keysModifiable(*f) && !column.ReadOnly) {
        const bool linkReadOnly = !ds || !ds->Active() || !ds->CanModify();
        editStyle_ = grid_.ReadOnly() || linkReadOnly ? TEditStyle::Simple : TEditStyle::DataList;
    } else if (!column.PickList.isEmpty() && !column.ReadOnly) {
        editStyle_ = TEditStyle::PickList;
    } else if (f->DataType() == ftDataSet || f->DataType() == ftReference) {
        editStyle_ = TEditStyle::Ellipsis;
    } else {
        editStyle_ = TEditStyle::Simple;
    }
    // Nested datasets and lookups are changed through their button or list, never typed.
    setReadOnly(column.ReadOnly || f->DataType() == ftDataSet || editStyle_ == TEditStyle::DataList);
    setFont(grid_.font());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Reserves the button's width on the side it is drawn, so text never runs under the button.
    // Right to left, for example, the margin goes on the left.
    const int room = editStyle_ == TEditStyle::Simple ? 0 : buttonWidth_;
    setTextMargins(rtl ? room : 0, 0, rtl ? 0 : room, 0);
    update();
}

// ---- Drop down and close up ------------------------------------------------------------------------

void TDBGridInplaceEditBR::DropDown()
{
    TField* f = field();
    // Does nothing while a list is already showing, for a DataList without a lookup dataset, and
    // for Simple or Ellipsis.
    if (listVisible_ || !f || column_ >= grid_.ColumnCount()) return;
    if (editStyle_ == TEditStyle::DataList && f->LookupDataSet()) dropDownLookup(*f);
    else if (editStyle_ == TEditStyle::PickList) dropDownPickList(*f);
}

// The list shows the lookup result field, or the column's pick-list items as several columns
// (sized by their fields' display widths); the listed column that holds the result is the item
// naming the result field (ignoring case), else the first.
void TDBGridInplaceEditBR::dropDownLookup(TField& f)
{
    // Kept so that CloseUp(false) can put the text back.
    savedText_ = QString::fromStdString(f.Text());
    // The list is made once and reused. Its release ends the drop-down, accepting when the list
    // reports the release as inside.
    if (!dataList_) {
        dataList_ = new TPopupDataListBr(this);
        connect(dataList_, &TDBLookupListBoxBr::released, this,
                [this](bool inside) { guardedGridCall(&grid_, [&] { CloseUp(inside); }); });
    }
    const TColumnBr& column = grid_.Columns(column_);
    TDataSet& lookup = *f.LookupDataSet();
    grid_.LookupDropDown(lookup, f.LookupResultField());
    QString listFields = QString::fromStdString(f.LookupResultField());
    int resultIndex = 0;
    int width = this->width();
    // Column widths are display widths in characters times the grid font's width of 'a'.
    const int charWidth = QFontMetrics(grid_.font()).horizontalAdvance(QLatin1Char('a'));
    std::vector<int> widths;
    if (!column.PickList.isEmpty()) {
        listFields = column.PickList.join(';');
        for (int i = 0; i < column.PickList.size(); ++i) {
            if (column.PickList[i].compare(QString::fromStdString(f.LookupResultField()), Qt::CaseInsensitive) == 0) {
                resultIndex = i;
                break;
            }
        }
        for (const QString& item : column.PickList)
            widths.push_back(DisplayWidthOf(lookup.FieldByName(item.toStdString())) * charWidth);
        // With two or more listed columns, the sum of their widths replaces the editor's width.
        // For example, a string of size 10 and an integer at 7 pixels per character give 70 + 77 =
        // 147.
        if (column.PickList.size() >= 2) {
            width = 0;
            for (int w : widths) width += w;
        }
    }
    dataList_->setFont(grid_.font());
    dataList_->SetSource(&lookup, f.LookupKeyFields(), listFields.toStdString(), resultIndex);
    dataList_->setMasterFields(keyFieldsOf(f));   // the search selects only while they can change
    if (widths.size() >= 2) {
        for (std::size_t c = 0; c < widths.size(); ++c) dataList_->setColumnWidth(int(c), widths[c]);
    }
    // Selects the record holding the field's current key; a key not found selects the first
    // record.
    dataList_->setKeyValue(keyValueOf(f));
    // The number of rows is DropDownRows capped by the record count, but at least 1. For example,
    // 7 with 3 records gives 3, and 0 records gives 1.
    const int rows = std::max(1, std::min(column.DropDownRows, dataList_->topLevelItemCount()));
    const int rowHeight = QFontMetrics(grid_.font()).height() + 2;
    // The frame is added on both sides, so a 147-wide list with a frame of 1 is 149.
    dataList_->resize(width + 2 * dataList_->frameWidth(), rows * rowHeight + 2 * dataList_->frameWidth());
    activeList_ = dataList_;
    place(dataList_);
}

void TDBGridInplaceEditBR::dropDownPickList(TField& f)
{
    if (!pickList_) {
        pickList_ = new TPopupListbox(this);
        connect(pickList_, &TPopupListbox::released, this,
                [this](bool inside) { guardedGridCall(&grid_, [&] { CloseUp(inside); }); });
    }
    const TColumnBr& column = grid_.Columns(column_);
    pickList_->setFont(grid_.font());
    // Refilled from the column on every drop-down, with the search text and selection reset.
    pickList_->clear();
    pickList_->addItems(column.PickList);
    pickList_->ClearSearch();
    pickList_->setCurrentRow(-1);
    // Preselects an item only when the field's text equals it exactly, case included; otherwise no
    // row is current.
    if (!f.IsNull()) {
        const int at = int(column.PickList.indexOf(QString::fromStdString(f.Text())));
        if (at >= 0) pickList_->setCurrentRow(at);
    }
    const int shown = std::max(1, std::min(int(column.PickList.size()), column.DropDownRows));
    // At least 11 pixels per item, which also covers the -1 an empty list reports for row 0.
    const int itemHeight = std::max(pickList_->sizeHintForRow(0), 11);
    int width = this->width();
    // The result is the larger of the editor's width and the widest item plus 8.
    for (int i = 0; i < pickList_->count(); ++i) width = std::max(width, pickList_->sizeHintForColumn(0) + 8);
    pickList_->resize(width, shown * itemHeight + 2 * pickList_->frameWidth());
    activeList_ = pickList_;
    place(pickList_);
}

// Just below the cell, or just above when the screen ends first; the editor keeps the focus.
void TDBGridInplaceEditBR::place(QAbstractItemView* list)
{
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // If the list would pass the bottom of the screen's available area, it goes above so its
        // bottom meets the editor's top. For example, with the area bottom at 1079, a cell bottom
        // at 1000 and a list 150 high, 1150 > 1079, so y becomes the cell top minus 150.
        if (at.y() + list->height() > area.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - list->height());
    }
    list->move(at);
    listVisible_ = true;   // before showing: the focus notices the list may cause must not close it
    list->show();
}

void TDBGridInplaceEditBR::CloseUp(bool accept)
{
    // Reads the choice before hiding: ClearSource below empties the keys, so KeyValue would be
    // Null afterwards.
    if (!listVisible_ || !activeList_) return;
    // Ends a grab left by the button press or by the press handed over to the list's viewport.
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber == this || grabber == activeList_->viewport())
        grabber->releaseMouse();
    TField* f = field();
    const bool lookup = activeList_ == dataList_;
    const Variant key = lookup ? dataList_->KeyValue() : Variant();
    const bool picked = !lookup && pickList_->currentItem() != nullptr;
    const QString pickedText = picked ? pickList_->currentItem()->text() : QString();
    activeList_->hide();
    listVisible_ = false;
    activeList_ = nullptr;
    tracking_ = pressed_ = false;
    if (lookup) dataList_->ClearSource();
    update();
    if (!f) return;
    if (lookup) {
        TDataSet* ds = f->DataSet();
        // Accepting writes the key only when the keys can change, first moving a browsing dataset
        // into edit; the text then shows the field's display text.
        if (accept && keysModifiable(*f) && ds) {
            if (ds->State() == dsBrowse) ds->Edit();
            setKeyValue(*f, key);
            setText(QString::fromStdString(f->DisplayText()));
        } else if (!accept) {
            setText(savedText_);
        }
        return;
    }
    // The pick list only changes the editor's text and marks it modified, and only for an accepted
    // item when the grid allows editing.
    if (accept && picked && grid_.CanEditModify()) {
        setText(pickedText);
        setModified(true);
        selectAll();
    }
}

// A nested dataset column shows its popup grid; other columns raise the grid's event.
void TDBGridInplaceEditBR::EditButtonClick()
{
    TField* f = field();
    if (f && f->DataType() == ftDataSet) {
        grid_.ShowNestedGrid(*f);
        return;
    }
    // The grid's handler is optional; without one the click does nothing.
    if (grid_.OnEditButtonClick) grid_.OnEditButtonClick(&grid_);
}

// ---- Keys --------------------------------------------------------------------------------------------

void TDBGridInplaceEditBR::keyPressEvent(QKeyEvent* event)
{
    // Order: the list styles' keys first, then keys the grid owns, then printable characters and
    // paste offered to GridKeyPress, and finally normal line-edit editing.
    guardedGridCall(&grid_, [&] {
        if (listStyle() && listKey(event)) return;
        if (sendToGrid(event)) return;
        const bool paste = (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_V;
        // Ctrl+V is offered as one fixed control character; other characters below 32 are never
        // offered to GridKeyPress.
        const QString text = paste ? QString(QChar(22)) : event->text();
        if ((paste || (!text.isEmpty() && text[0] >= QChar(32))) && grid_.GridKeyPress(text, event->modifiers()))
            return;
        QLineEdit::keyPressEvent(event);
    });
}

// The list styles' keys; true when the key was used.
bool TDBGridInplaceEditBR::listKey(QKeyEvent* event)
{
    const auto mods = event->modifiers();
    const bool alt = mods & Qt::AltModifier;
    const int key = event->key();
    // While a list shows, Enter and Return accept and Esc rejects. With the list hidden they fall
    // through to sendToGrid.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && !alt && listVisible_) {
        CloseUp(key != Qt::Key_Escape);
        return true;
    }
    if (alt && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        listVisible_ ? CloseUp(true) : DropDown();
        return true;
    }
    TField* f = field();
    // Plain Delete in a DataList clears the key. A browsing dataset is put into edit first (the
    // comma expression calls Edit, then yields true). The key is used up even when the keys cannot
    // change.
    if (key == Qt::Key_Delete && editStyle_ == TEditStyle::DataList && f && !(mods & Qt::ControlModifier)) {
        TDataSet* ds = f->DataSet();
        if (keysModifiable(*f) && ds && (ds->State() != dsBrowse || (ds->Edit(), true))) {
            setText({});
            setKeyValue(*f, Variant::null());
        }
        return true;
    }
    const QString text = event->text();
    // A letter or digit without Alt or Ctrl opens the list first, so the same key starts the
    // search.
    if (!listVisible_ && !text.isEmpty() && text[0].isLetterOrNumber() && !(mods & (Qt::AltModifier | Qt::ControlModifier)))
        DropDown();
    if (!listVisible_ || !activeList_) return false;
    // The list never has the focus, so a copy of the key is sent to it directly.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    QApplication::sendEvent(activeList_, &copy);
    if (activeList_ == dataList_) {
        // The editor mirrors the list's search text, which findNumber may have shortened. The
        // cursor goes to the end when the key had text and otherwise stays put.
        setText(dataList_->SearchText());
        setCursorPosition(int(text.size() > 0 ? this->text().size() : cursorPosition()));
    }
    // Every key is used up while a list is open, so none reaches the grid.
    return true;
}

// Keys that belong to the grid; true when the grid took the key.
bool TDBGridInplaceEditBR::sendToGrid(QKeyEvent* event)
{
    const auto mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    switch (event->key()) {
    // Row moves, Esc and Tab always go to the grid, even mid-edit.
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Escape:
    case Qt::Key_Tab: case Qt::Key_Backtab:
        return grid_.GridKey(event);
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_F7:
        // In Ellipsis style, F7 or Ctrl+Enter presses the button instead of moving.
        if (editStyle_ == TEditStyle::Ellipsis && (event->key() == Qt::Key_F7 || ctrl)) {
            EditButtonClick();
            return true;
        }
        return grid_.GridKey(event);
    case Qt::Key_Insert:
        return mods == Qt::NoModifier && grid_.GridKey(event);
    case Qt::Key_Delete:
        // Only Ctrl+Delete goes to the grid; plain Delete edits the text.
        return ctrl && grid_.GridKey(event);
    case Qt::Key_Left:
        // Left leaves the cell only with Ctrl, or from position 0 with nothing selected. For "abc"
        // with the cursor at 0, the grid takes the key.
        return (ctrl || (cursorPosition() == 0 && !hasSelectedText())) && grid_.GridKey(event);
    case Qt::Key_Right:
        return (ctrl || (cursorPosition() == int(text().size()) && !hasSelectedText())) && grid_.GridKey(event);
    case Qt::Key_Plus: case Qt::Key_Minus:
        // Only the keypad's + and - go to the grid, through GridKeyDown.
        return (mods & Qt::KeypadModifier) && grid_.GridKeyDown(event);
    default:
        return false;
    }
}

// ---- Button and mouse --------------------------------------------------------------------------------

void TDBGridInplaceEditBR::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    // The button is drawn over the line edit's own painting; the text margins keep the text clear
    // of it.
    if (editStyle_ == TEditStyle::Simple) return;
    QPainter painter(this);
    paintButton(painter);
}

void TDBGridInplaceEditBR::paintButton(QPainter& painter) const
{
    const QRect r = ButtonRect();
    painter.fillRect(r, palette().color(QPalette::Button));
    qDrawShadePanel(&painter, r, palette(), pressed_, 1);
    if (editStyle_ == TEditStyle::Ellipsis) {
        // Three squares of side buttonWidth_/8 (at least 1), two sides apart. For example, a width
        // of 16 gives side 2, with squares at x-4, x and x+4.
        const int side = std::max(buttonWidth_ / 8, 1);
        const int y = r.center().y() - side / 2;
        const int x = r.center().x() - side / 2;
        for (int dx : {-2 * side, 0, 2 * side}) painter.fillRect(x + dx, y, side, side, Qt::black);
        return;
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = r.adjusted(3, 3, -3, -3);
    // Only the list styles reach here. The arrow is drawn disabled when the style is PickList and
    // the column no longer has pick-list items.
    const bool hasList = editStyle_ == TEditStyle::DataList ||
                         (column_ < grid_.ColumnCount() && !grid_.Columns(column_).PickList.isEmpty());
    if (!hasList) arrow.state &= ~QStyle::State_Enabled;
    // The pressed arrow shifts one pixel to look pushed in.
    if (pressed_) arrow.rect.translate(1, 1);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void TDBGridInplaceEditBR::mousePressEvent(QMouseEvent* event)
{
    // Presses other than left, or off the button, are normal line-edit presses.
    if (event->button() != Qt::LeftButton || !ButtonRect().contains(event->position().toPoint()))
        return QLineEdit::mousePressEvent(event);
    guardedGridCall(&grid_, [&] {
        // A press on the button while the list is open closes it, rejecting.
        if (listVisible_) {
            CloseUp(false);
            return;
        }
        // Tracking starts here. List styles drop down on the press, while Ellipsis acts only on
        // the release over the button.
        tracking_ = pressed_ = true;
        update();
        if (listStyle()) DropDown();
    });
}

void TDBGridInplaceEditBR::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    setCursor(ButtonRect().contains(at) ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (tracking_) {
        // Once a tracked drag reaches the open list, the list takes over the press.
        if (listVisible_ && activeList_ && overList(event->globalPosition())) return handOverToList(*event);
        const bool over = ButtonRect().contains(at);
        // The sunken look follows the pointer on and off the button, and it is repainted only when
        // that changes.
        if (over != pressed_) {
            pressed_ = over;
            update();
        }
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

bool TDBGridInplaceEditBR::overList(QPointF global) const
{
    return activeList_->rect().contains(activeList_->mapFromGlobal(global.toPoint()));
}

// The drag from the button reached the list: the button lets go and the list takes a left press
// there, capturing the mouse, so it follows the drag and the release picks.
void TDBGridInplaceEditBR::handOverToList(const QMouseEvent& move)
{
    tracking_ = pressed_ = false;
    update();
    QWidget* viewport = activeList_->viewport();
    const QPointF global = move.globalPosition();
    // A synthetic left press in viewport coordinates, carrying the move's modifiers.
    QMouseEvent press(QEvent::MouseButtonPress, viewport->mapFromGlobal(global), global, Qt::LeftButton,
                      Qt::LeftButton, move.modifiers());
    QApplication::sendEvent(viewport, &press);
}

void TDBGridInplaceEditBR::mouseReleaseEvent(QMouseEvent* event)
{
    if (!tracking_) return QLineEdit::mouseReleaseEvent(event);
    // A click needs the release over the button while still pressed; dragging off cancels it.
    const bool click = pressed_ && ButtonRect().contains(event->position().toPoint());
    tracking_ = pressed_ = false;
    update();
    if (click && editStyle_ == TEditStyle::Ellipsis) guardedGridCall(&grid_, [this] { EditButtonClick(); });
}

void TDBGridInplaceEditBR::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click on the button is swallowed, so the line edit does not select a word there.
    if (ButtonRect().contains(event->position().toPoint())) return;
    QLineEdit::mouseDoubleClickEvent(event);
}

void TDBGridInplaceEditBR::focusOutEvent(QFocusEvent* event)
{
    // The list's own window becoming active is no leaving.
    const bool toList = activeList_ && event->reason() == Qt::ActiveWindowFocusReason &&
                        (QApplication::activeWindow() == activeList_ || !QApplication::activeWindow());
    // Any other loss of focus closes the list, rejecting, which for a lookup restores the saved
    // text.
    if (!toList) guardedGridCall(&grid_, [this] { CloseUp(false); });
    QLineEdit::focusOutEvent(event);
}

} // namespace kv::uikit
