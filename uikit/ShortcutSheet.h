#pragma once
// One captioned sheet of a shortcut bar. Its tab shows while `tabVisible()` is set; its own window
// shows only while it is the bar's active sheet, so the two kinds of visibility stay apart.

#include <QString>
#include <QWidget>

namespace kv::uikit {

class TShortcutBar;

class TShortcutSheet : public QWidget {
    Q_OBJECT
public:
    explicit TShortcutSheet(QWidget* parent = nullptr);
    ~TShortcutSheet() override;

    TShortcutBar* shortcutBar() const noexcept { return bar_; }
    void setShortcutBar(TShortcutBar* bar);

    const QString& caption() const noexcept { return caption_; }
    void setCaption(const QString& caption);

    bool tabVisible() const noexcept { return tabVisible_; }
    void setTabVisible(bool visible);

    // The place in the bar's sheet list; -1 outside a bar. A place outside the list raises
    // EListError and leaves the sheet where it was.
    int sheetIndex() const;
    void setSheetIndex(int index);

private:
    friend class TShortcutBar;
    TShortcutBar* bar_ = nullptr;
    QString caption_;
    bool tabVisible_ = true;
};

} // namespace kv::uikit
