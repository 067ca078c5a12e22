#pragma once
// The list of the user's companies, from which the user picks the one to work in. The current
// company starts selected and ghosted; the list is sorted by name.

#include <QDialog>

#include <cstdint>

class QPushButton;
class QTreeWidget;

namespace kv {
class Variant;
}
namespace kv::uikit {
class TImageList;
}

namespace kv::launcher {

class TfrmCompanySelect : public QDialog {
    Q_OBJECT
public:
    // The item data role that marks the current company's row (its icon is drawn ghosted).
    static constexpr int CutRole = Qt::UserRole + 1;
    // The image of every row in the image list given.
    static constexpr int CompanyImageIndex = 11;
    // What a title bar takes besides its caption at the least (the window's icon, its close button,
    // the margins); under a window manager the room its frame takes is measured.
    static constexpr int CaptionButtonsRoom = 96;

    explicit TfrmCompanySelect(QWidget* parent = nullptr);

    // Fills the list with the company rows, shows it modally and answers true, with the number of
    // the chosen company, when it closed with "&Aceptar" and a row selected. `rows` is a variant
    // array: two-dimensional (row, then column: 0 the name, 1 the number) or one row array per
    // company. The row whose number equals `currentCompanyId` (as variants compare) starts
    // selected. `images` may be null.
    bool SelectCompany(const Variant& rows, const uikit::TImageList* images, const Variant& currentCompanyId,
                       std::int32_t& number);

    QTreeWidget* lvSelect = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centre();
    void fitCaption();
    void fitNames();
    void fill(const Variant& rows, const uikit::TImageList* images, const Variant& currentCompanyId);

    bool framedWatch_ = false;
};

} // namespace kv::launcher
