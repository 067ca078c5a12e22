#pragma once
// One captioned sheet of a shortcut bar. Its tab shows while `tabVisible()` is set; its own window
// shows only while it is the bar's active sheet, so the two kinds of visibility stay apart. Inside a
// bar only the bar places the sheet: a move or resize from anyone else is taken back.

#include <QRect>
#include <QString>
#include <QWidget>

namespace kv::uikit {

class TShortcutBar;
class TShortcutList;

class TShortcutSheet : public QWidget {
    Q_OBJECT
public:
    explicit TShortcutSheet(QWidget* parent = nullptr);
    ~TShortcutSheet() override;

    TShortcutBar* shortcutBar() const noexcept { return bar_; }
    void setShortcutBar(TShortcutBar* bar);

    // The tab text; a letter marked with "&" is the sheet's accelerator (Alt and the letter).
    const QString& caption() const noexcept { return caption_; }
    void setCaption(const QString& caption);

    bool tabVisible() const noexcept { return tabVisible_; }
    void setTabVisible(bool visible);

    // The place in the bar's sheet list; -1 outside a bar. A place outside the list raises
    // EListError and leaves the sheet where it was.
    int sheetIndex() const;
    void setSheetIndex(int index);

    // The first direct child that is a shortcut list; null when there is none.
    TShortcutList* GetShortcutList() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TShortcutBar;
    // The bar's placing: the page rectangle, and with flat tabs a black edge at the left and top
    // that the contents stay clear of.
    void placeByBar(const QRect& page, bool flatEdges);

    TShortcutBar* bar_ = nullptr;
    QString caption_;
    bool tabVisible_ = true;
    bool flatEdges_ = false;
    // Above 0 while the bar places the sheet; geometry changes at other times are undone.
    int boundsPermission_ = 0;
    QRect barBounds_;
};

} // namespace kv::uikit
