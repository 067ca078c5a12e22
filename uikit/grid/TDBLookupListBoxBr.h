#pragma once
// TDBLookupListBoxBr: the list a lookup cell drops down, showing one or more fields of the lookup
// dataset per record (the list fields) and answering the key of the chosen record. The records are
// read once when the source is set (the lookup dataset is put back on its record afterwards).
// Typing searches incrementally (a search text of at most 32 characters; Backspace and Ctrl+V take
// the last character off, Esc empties it), when the result column is a data field and the list may
// modify (CanModify): a text column is searched for a value starting with the text, ignoring case;
// a number column for a record whose integer value (the field's value, whatever its display format
// and the separators), cut to the text's length, equals the text, dropping the text's last character
// after each failed pass while it has two or more. Columns of other kinds (dates, Booleans) keep the
// search text without moving. The mouse selects by press, drag and release (ListMouseTracking.h).
// TPopupDataListBr is the same list as a popup that never takes the focus.

#ifndef Q_MOC_RUN   // moc cannot read the variant header
#include "runtime/variant/Variant.h"
#endif

#include <QTreeWidget>

#include "uikit/grid/ListMouseTracking.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {
class TDataSet;
class TField;
}

namespace kv::uikit {

class TDBLookupListBoxBr : public QTreeWidget {
    Q_OBJECT
public:
    explicit TDBLookupListBoxBr(QWidget* parent = nullptr);

    // Reads the records: `keyFields` and `listFields` as "A;B"; `resultIndex` is the listed column
    // that shows the result (the one the search runs on).
    void SetSource(TDataSet* dataset, const std::string& keyFields, const std::string& listFields, int resultIndex);
    void ClearSource();
    TDataSet* ListSource() const noexcept { return dataset_; }
    int ListFieldIndex() const noexcept { return resultIndex_; }

    // The key of the selected record (Null when none). Setting a key that is not in the list
    // selects the first record.
    Variant KeyValue() const;
    void setKeyValue(const Variant& key);
    // The listed result text of the selected record.
    QString SelectedText() const;
    const QString& SearchText() const noexcept { return searchText_; }
    void ClearSearch() { searchText_.clear(); }

    // The fields the chosen key goes into (a lookup cell's key fields); none for a free list.
    void setMasterFields(std::vector<TField*> fields) { masterFields_ = std::move(fields); }
    bool ReadOnly() const noexcept { return readOnly_; }
    void setReadOnly(bool value) { readOnly_ = value; }
    // The search may select: the source is open, the list is not read-only and every master
    // field can be modified.
    bool CanModify() const;

    std::function<void()> OnDblClick;

signals:
    void released(bool inside);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class SearchKind { Text, Number, None };

    void search();
    void findText();
    void findNumber();

    TDataSet* dataset_ = nullptr;
    std::vector<Variant> keys_;
    // Per record, the result field's integer value as text (number columns only; empty for none).
    std::vector<QString> numbers_;
    std::vector<TField*> masterFields_;
    int resultIndex_ = 0;
    bool resultIsData_ = true;
    SearchKind searchKind_ = SearchKind::Text;
    bool readOnly_ = false;
    QString searchText_;
    ListMouseTracking mouse_{*this};
};

class TPopupDataListBr : public TDBLookupListBoxBr {
    Q_OBJECT
public:
    explicit TPopupDataListBr(QWidget* parent = nullptr);
};

// The display width (in characters) of a field: the size of a text field, a width per kind otherwise.
int DisplayWidthOf(const TField& field);

} // namespace kv::uikit
