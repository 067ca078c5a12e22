#pragma once
// A vertical bar of captioned sheets. The tabs up to the active sheet stack from the top, the rest
// at the bottom, and the active sheet's page fills the space between. A click on a tab activates its
// sheet, optionally sliding the tabs in between; two scroll buttons show when the tabs do not fit.
// A tab hovered while something is dragged switches to its sheet after a moment, and Alt with the
// marked letter of a caption ("&Ventas") selects that sheet.

#include "uikit/DragManager.h"
#include "uikit/ShortcutBarGeometry.h"

#include <QColor>
#include <QFrame>
#include <QKeySequence>
#include <QTimer>

#include <functional>
#include <vector>

namespace kv::uikit {

class TShortcutButton;
class TShortcutSheet;

enum TShortcutOption : int {
    soFlatTabs = 1,
    soButtonTabs = 2,
    soHotTabs = 4,
    soButtonItems = 8,
    soAnimatedSheets = 16,
};
using TShortcutOptions = int;

// bsSingle gives the bar a sunken edge unless its tabs are flat (flat tabs draw their own frame).
enum TBorderStyle { bsNone, bsSingle };

class TShortcutBar : public QFrame, public DragTarget {
    Q_OBJECT
public:
    explicit TShortcutBar(QWidget* parent = nullptr);
    ~TShortcutBar() override;

    // Asked before the active sheet changes; answering false leaves everything as it was.
    std::function<void(TShortcutBar& sender, bool& allowChange)> OnChanging;

    TShortcutSheet* ActiveSheet() const noexcept { return active_; }
    void setActiveSheet(TShortcutSheet* sheet);

    TShortcutOptions Options() const noexcept { return options_; }
    void setOptions(TShortcutOptions options);
    TBorderStyle BorderStyle() const noexcept { return borderStyle_; }
    void setBorderStyle(TBorderStyle style);
    int TabHeight() const noexcept { return tabHeight_; }
    void setTabHeight(int height);
    int MinSheetHeight() const noexcept { return minSheetHeight_; }
    void setMinSheetHeight(int height);
    const QColor& TabColor() const noexcept { return tabColor_; }
    void setTabColor(const QColor& colour);

    int sheetCount() const noexcept { return static_cast<int>(sheets_.size()); }
    TShortcutSheet* sheet(int index) const { return sheets_.at(static_cast<std::size_t>(index)); }
    int indexOfSheet(const TShortcutSheet* sheet) const;
    int scrollOffset() const noexcept { return scroll_; }
    TShortcutButton* upButton() const noexcept { return up_; }
    TShortcutButton* downButton() const noexcept { return down_; }
    // The visible index of the tab under the mouse, and of the tab pressed with the left button;
    // -1 for none.
    int hotTab() const noexcept { return hotTab_; }
    int pressedTab() const noexcept { return pressedTab_; }

    TabLayout tabLayout() const;
    QRect GetTabRect(int visibleIndex) const;
    int TabAtPoint(QPoint point) const;

    void InsertSheet(TShortcutSheet* sheet);
    void RemoveSheet(TShortcutSheet* sheet);
    void MoveSheet(TShortcutSheet* sheet, int index);
    void SelectNextSheet(int index);
    void SelectTab(TShortcutSheet* sheet);
    void LayoutSheets();
    void MakeTabVisible(TShortcutSheet* sheet);

    // DragTarget: a drag resting on a tab switches to its sheet after 200 ms; the bar takes no drop.
    bool dragMoveOver(QPoint local) override;
    void dragLeft() override;

signals:
    void OnChange();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class TShortcutSheet;   // a new caption may bring a new accelerator
    std::vector<TShortcutSheet*> showableSheets() const;
    int visibleIndexOf(const TShortcutSheet* sheet) const;
    bool CanChange();
    void ChangeActiveSheet(TShortcutSheet* sheet);
    void slideTabs(int targetIndex);
    void scrollBy(int delta);
    void applyFrame();
    int frameInset() const;
    void paintFrame(QPainter& painter);
    void setHotTab(int tab);
    void trackMouse(QPoint local);
    void hoverTick();
    void dragSwitchTick();
    void selectTabAt(QPoint local);
    void updateAccelerators();
    bool acceleratorTyped(const QKeySequence& key);
    void paintTab(QPainter& painter, int visibleIndex, const BevelColors& bevel);

    std::vector<TShortcutSheet*> sheets_;
    TShortcutSheet* active_ = nullptr;
    TShortcutOptions options_ = soFlatTabs | soButtonTabs | soAnimatedSheets;
    TBorderStyle borderStyle_ = bsSingle;
    QColor tabColor_;
    int tabHeight_ = 0;
    int minSheetHeight_ = 0;
    int scroll_ = 0;
    int hotTab_ = -1;
    int pressedTab_ = -1;
    TShortcutButton* up_ = nullptr;
    TShortcutButton* down_ = nullptr;
    QTimer* hoverTimer_ = nullptr;
    QTimer* dragSwitchTimer_ = nullptr;
    // One shortcut per distinct accelerator of the showable captions.
    std::vector<QKeySequence> acceleratorKeys_;
    std::vector<int> acceleratorIds_;
    // The tabs with visible indexes in [slideFirst_, slideLast_] are drawn shifted by slideShift_
    // while a slide runs.
    int slideFirst_ = 0, slideLast_ = -1, slideShift_ = 0;
};

} // namespace kv::uikit
