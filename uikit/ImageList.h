#pragma once
// A strip of same-sized images picked by index, shared by the controls that show icons. Controls
// that use one keep a QPointer to it and lay themselves out again when it says it changed.

#include <QIcon>
#include <QObject>
#include <QPixmap>

#include <vector>

class QPainter;

namespace kv::uikit {

class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(int width, int height, QObject* parent = nullptr);

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    void setSize(int width, int height);

    int Count() const noexcept { return static_cast<int>(images_.size()); }
    // Appends an image (scaled to the list's size when it differs) and answers its index.
    int Add(const QPixmap& image);
    void Clear();

    // Draws image `index` with its top-left corner at (x, y); an index outside the list draws
    // nothing. A disabled image is drawn greyed, as the style greys disabled icons.
    void Draw(QPainter& painter, int x, int y, int index, bool enabled = true) const;
    // Image `index` as an icon for menus, lists and buttons; an empty icon outside the list.
    QIcon Icon(int index) const;

signals:
    void changed();

private:
    int width_;
    int height_;
    std::vector<QPixmap> images_;
};

} // namespace kv::uikit
