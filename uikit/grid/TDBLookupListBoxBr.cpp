// The lookup list: reading the lookup records, the key value and the incremental search.

#include "uikit/grid/TDBLookupListBoxBr.h"

#include "runtime/dataset/DataSet.h"
#include "runtime/dataset/FieldKinds.h"
#include "runtime/variant/VariantErrors.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <span>
#include <sstream>

namespace kv::uikit {

namespace {

// The search text's cap in characters; further characters are ignored.
constexpr int kLookupSearchLength = 32;

std::vector<std::string> splitNames(const std::string& names)
{
    std::vector<std::string> out;
    std::stringstream in(names);
    for (std::string name; std::getline(in, name, ';');) {
        if (!name.empty()) out.push_back(name);
    }
    return out;
}

// Result fields of these types get the starts-with text search.
bool isText(TFieldType type) { return type == ftString || type == ftWideString || type == ftFixedChar; }

// The field's integer value as the number search compares it: read from the value, never from the
// display text (whose format and separators vary), fractions rounded half to even; empty for a
// null value or one too large for 64 bits, which no typed digits can match.
QString integerText(const TField& field)
{
    const Variant value = field.AsVariant();
    if (value.isNull() || value.isEmpty()) return {};
    try {
        // A value that cannot convert throws EVariantError and also gives empty text.
        return QString::number(value.toInt64());
    } catch (const EVariantError&) {
        return {};
    }
}

} // namespace

int DisplayWidthOf(const TField& field)
{
    switch (field.DataType()) {
    case ftString: case ftWideString: case ftFixedChar:
        // A text field of size 0 counts as 20 characters.
        return field.Size() > 0 ? field.Size() : 20;
    case ftSmallint: case ftWord: return 6;
    case ftInteger: case ftAutoInc: return 11;
    case ftLargeint: return 15;
    case ftBoolean: return 5;
    case ftDateTime: case ftTimeStamp: return 18;
    default: return 10;
    }
}

TDBLookupListBoxBr::TDBLookupListBoxBr(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(SingleSelection);
    setAllColumnsShowFocus(true);
}

void TDBLookupListBoxBr::SetSource(TDataSet* dataset, const std::string& keyFields, const std::string& listFields,
                                   int resultIndex)
{
    // Cleared first, so a null or inactive dataset leaves an empty list with no source.
    ClearSource();
    if (!dataset || !dataset->Active()) return;
    dataset_ = dataset;
    const std::vector<std::string> names = splitNames(listFields);
    std::vector<TField*> listed;
    for (const auto& name : names) listed.push_back(&dataset->FieldByName(name));
    std::vector<TField*> keys;
    for (const auto& name : splitNames(keyFields)) keys.push_back(&dataset->FieldByName(name));
    // The result column is clamped to the listed ones. For example, 5 with 2 columns gives 1; with
    // no columns it is 0 and there is no result field.
    resultIndex_ = std::clamp(resultIndex, 0, std::max(0, int(listed.size()) - 1));
    TField* result = listed.empty() ? nullptr : listed[std::size_t(resultIndex_)];
    // With no result field the search counts as a text search on a data field.
    resultIsData_ = !result || result->isDataField();
    searchKind_ = !result || isText(result->DataType())             ? SearchKind::Text
                  : dynamic_cast<const TNumericField*>(result) != nullptr ? SearchKind::Number
                                                                          : SearchKind::None;
    setColumnCount(std::max(1, int(listed.size())));
    // The current record is remembered, and controls are disabled while First/Next walks every
    // record.
    const TBookmark home = dataset->GetBookmark();
    dataset->DisableControls();
    try {
        for (dataset->First(); !dataset->Eof(); dataset->Next()) {
            QStringList texts;
            for (TField* field : listed) texts << QString::fromStdString(field->DisplayText());
            addTopLevelItem(new QTreeWidgetItem(texts));
            // numbers_ runs parallel to the rows only for number searches; it stays empty
            // otherwise.
            if (searchKind_ == SearchKind::Number) numbers_.push_back(integerText(*result));
            // One key is stored plain and several as an array, matching keyValueOf so setKeyValue
            // can compare with ==.
            if (keys.size() == 1) {
                keys_.push_back(keys[0]->AsVariant());
            } else {
                std::vector<Variant> parts;
                for (TField* key : keys) parts.push_back(key->AsVariant());
                keys_.push_back(VarArrayOf(std::span<const Variant>(parts)));
            }
        }
        // Returns to the remembered record when it is still valid.
        if (!home.isEmpty() && dataset->BookmarkValid(home)) dataset->GotoBookmark(home);
    } catch (...) {
        dataset->EnableControls();
        throw;
    }
    dataset->EnableControls();
    for (int c = 0; c < columnCount(); ++c) resizeColumnToContents(c);
}

void TDBLookupListBoxBr::ClearSource()
{
    clear();
    keys_.clear();
    numbers_.clear();
    masterFields_.clear();
    dataset_ = nullptr;
    searchText_.clear();
}

bool TDBLookupListBoxBr::CanModify() const
{
    // With no master fields, all_of is true, so a free list depends only on the source and
    // readOnly_.
    return dataset_ && dataset_->Active() && !readOnly_ &&
           std::all_of(masterFields_.begin(), masterFields_.end(), [](const TField* f) { return f->CanModify(); });
}

Variant TDBLookupListBoxBr::KeyValue() const
{
    const int row = indexOfTopLevelItem(currentItem());
    // No current item gives row -1, and so Null.
    return row >= 0 && row < int(keys_.size()) ? keys_[std::size_t(row)] : Variant::null();
}

void TDBLookupListBoxBr::setKeyValue(const Variant& key)
{
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            setCurrentItem(topLevelItem(int(i)));
            return;
        }
    }
    // The first equal key wins; an empty list leaves the selection alone.
    if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
}

QString TDBLookupListBoxBr::SelectedText() const
{
    return currentItem() ? currentItem()->text(resultIndex_) : QString();
}

void TDBLookupListBoxBr::keyPressEvent(QKeyEvent* event)
{
    const bool paste = (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_V;
    // Backspace and Ctrl+V both take one character off; Esc empties the text, so no search
    // follows.
    if (event->key() == Qt::Key_Backspace || paste) {
        searchText_.chop(1);
    } else if (event->key() == Qt::Key_Escape) {
        searchText_.clear();
    } else if (!event->text().isEmpty() && event->text()[0].isPrint()) {
        if (searchText_.size() < kLookupSearchLength) searchText_ += event->text();
    } else {
        // Other keys (arrows, paging) keep the tree's own navigation and run no search.
        QTreeWidget::keyPressEvent(event);
        return;
    }
    if (resultIsData_ && !searchText_.isEmpty() && CanModify()) search();
}

void TDBLookupListBoxBr::search()
{
    if (topLevelItemCount() == 0) return;
    if (searchKind_ == SearchKind::Text) findText();
    else if (searchKind_ == SearchKind::Number) findNumber();
}

// The first value starting with the text, ignoring case.
void TDBLookupListBoxBr::findText()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(resultIndex_).startsWith(searchText_, Qt::CaseInsensitive)) {
            setCurrentItem(topLevelItem(i));
            return;
        }
    }
}

// The first record whose integer value cut to the text's length is the text; after a failed pass
// the text loses its last character while it has two or more, and the record reached (the last)
// is selected.
void TDBLookupListBoxBr::findNumber()
{
    const int rows = topLevelItemCount();
    for (;;) {
        for (int i = 0; i < rows && std::size_t(i) < numbers_.size(); ++i) {
            // Compares each number's leading characters. For example, numbers "150" and "1234"
            // with text "13" match nothing, the text becomes "1", and "150" is selected. The
            // shortening stays in searchText_.
            if (numbers_[std::size_t(i)].left(searchText_.size()).compare(searchText_, Qt::CaseInsensitive) == 0) {
                setCurrentItem(topLevelItem(i));
                return;
            }
        }
        if (searchText_.size() < 2) break;
        searchText_.chop(1);
    }
    // Reached when a single character matched nothing. For example, "9" here selects the last row;
    // search() has already returned for an empty list.
    setCurrentItem(topLevelItem(rows - 1));
}

// Outside popup mode the list takes the focus first and stays still when it does not get it.
void TDBLookupListBoxBr::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QTreeWidget::mousePressEvent(event);
    if (focusPolicy() != Qt::NoFocus) {
        setFocus(Qt::MouseFocusReason);
        // Focus was refused, so the press is ignored. The NoFocus popup skips this and starts
        // tracking at once.
        if (!hasFocus()) return;
    }
    mouse_.Press(event->position().toPoint());
}

void TDBLookupListBoxBr::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouse_.Tracking() || !(event->buttons() & Qt::LeftButton)) return QTreeWidget::mouseMoveEvent(event);
    mouse_.Move(event->position().toPoint());
}

void TDBLookupListBoxBr::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // The tree's default double-click is skipped; OnDblClick fires only on the already current
    // item.
    if (item && item == currentItem() && OnDblClick) OnDblClick();
}

void TDBLookupListBoxBr::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QTreeWidget::mouseReleaseEvent(event);
    // Whatever ListMouseTracking reports as inside is emitted; the editor closes up and accepts on
    // it.
    emit released(mouse_.Release(event->position().toPoint()));
}

void TDBLookupListBoxBr::hideEvent(QHideEvent* event)
{
    // Hiding ends any drag in progress, so a later release does not continue it.
    mouse_.Cancel();
    QTreeWidget::hideEvent(event);
}

TPopupDataListBr::TPopupDataListBr(QWidget* parent) : TDBLookupListBoxBr(parent)
{
    // A frameless, always-on-top tool window that is shown without activating and never takes the
    // focus, so the editor keeps the keyboard.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
}

} // namespace kv::uikit
