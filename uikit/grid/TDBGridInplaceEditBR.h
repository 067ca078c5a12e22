#pragma once
// TDBGridInplaceEditBR: the grid's cell editor. Its style comes from the column and the field when
// its contents are refreshed: a lookup list for lookup fields, a pick list for columns with one, an
// ellipsis button for nested-dataset and reference fields (or a column asking for it), plain text
// otherwise. The button sits at the right (the scroll-bar width); the lists drop down below the
// cell (above when the screen ends) without taking the focus, and the editor forwards keys to them.
// A press on the button drops the list down; dragging from there into the list hands the press to
// the list, so releasing on an item picks it.
// Keys that belong to the grid (rows, Esc, Tab, Enter, Ctrl+Delete, edges) go to the grid.

#include <QLineEdit>
#include <QPointer>

class QAbstractItemView;

namespace kv {
class TField;
}

namespace kv::uikit {

class TDBGridBr;
class TPopupListbox;
class TPopupDataListBr;

enum class TEditStyle { Simple = 0, Ellipsis = 1, PickList = 2, DataList = 3 };

class TDBGridInplaceEditBR : public QLineEdit {
    Q_OBJECT
public:
    TDBGridInplaceEditBR(TDBGridBr& grid, int dataColumn, QWidget* parent);
    ~TDBGridInplaceEditBR() override;

    // Decides the edit style and takes the column's read-only state and the grid's font.
    void UpdateContents();
    TEditStyle EditStyle() const noexcept { return editStyle_; }
    int ButtonWidth() const noexcept { return buttonWidth_; }
    QRect ButtonRect() const;

    void DropDown();
    void CloseUp(bool accept);
    bool ListVisible() const noexcept { return listVisible_; }
    TPopupListbox* PickList() const noexcept { return pickList_; }
    TPopupDataListBr* DataList() const noexcept { return dataList_; }
    // The ellipsis button: the grid's edit-button handling.
    void EditButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TField* field() const;
    bool listStyle() const { return editStyle_ == TEditStyle::PickList || editStyle_ == TEditStyle::DataList; }
    bool listKey(QKeyEvent* event);
    bool sendToGrid(QKeyEvent* event);
    void dropDownLookup(TField& field);
    void dropDownPickList(TField& field);
    void place(QAbstractItemView* list);
    bool overList(QPointF global) const;
    void handOverToList(const QMouseEvent& move);
    void paintButton(QPainter& painter) const;

    TDBGridBr& grid_;
    int column_;
    TEditStyle editStyle_ = TEditStyle::Simple;
    int buttonWidth_;
    TPopupListbox* pickList_ = nullptr;
    TPopupDataListBr* dataList_ = nullptr;
    QAbstractItemView* activeList_ = nullptr;
    QString savedText_;
    bool listVisible_ = false;
    bool tracking_ = false;
    bool pressed_ = false;
};

} // namespace kv::uikit
