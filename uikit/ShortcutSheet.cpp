#include "uikit/ShortcutSheet.h"

#include "uikit/ShortcutBar.h"

namespace kv::uikit {

TShortcutSheet::TShortcutSheet(QWidget* parent) : QWidget(parent)
{
    QWidget::setVisible(false);
}

TShortcutSheet::~TShortcutSheet()
{
    if (bar_ != nullptr) bar_->RemoveSheet(this);
}

void TShortcutSheet::setShortcutBar(TShortcutBar* bar)
{
    if (bar == bar_) return;
    if (bar_ != nullptr) bar_->RemoveSheet(this);
    if (bar != nullptr) {
        setParent(bar);
        bar->InsertSheet(this);
    }
}

void TShortcutSheet::setCaption(const QString& caption)
{
    caption_ = caption;
    if (bar_ != nullptr) bar_->update();
}

void TShortcutSheet::setTabVisible(bool visible)
{
    if (visible == tabVisible_) return;
    tabVisible_ = visible;
    if (bar_ == nullptr) return;
    if (!visible || bar_->ActiveSheet() == nullptr) bar_->SelectNextSheet(sheetIndex());
    bar_->LayoutSheets();
}

int TShortcutSheet::sheetIndex() const
{
    return bar_ == nullptr ? -1 : bar_->indexOfSheet(this);
}

void TShortcutSheet::setSheetIndex(int index)
{
    if (bar_ != nullptr) bar_->MoveSheet(this, index);
}

} // namespace kv::uikit
