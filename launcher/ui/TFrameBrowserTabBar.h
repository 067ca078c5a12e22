#pragma once
// The tab bar of the browser panel: a tab dragged with the left button and dropped on another tab
// takes that tab's place. While dragging, a red marker 4 pixels wide stands inside the edge of the
// target tab where the dragged one will land (its right edge less 3 when moving right, its left edge
// plus 3 when moving left). Only drags from this bar are taken, never onto the dragged tab itself.

#include <QTabBar>

namespace kv::launcher {

class TFrameBrowserTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TFrameBrowserTabBar(QWidget* parent = nullptr);

    // The drag steps, also what the mouse and drag events call.
    bool BeginDrag(const QPoint& pos, Qt::MouseButtons buttons);   // false: no tab there or right button
    bool DragOver(const QObject* source, const QPoint& pos);         // true when a drop is taken here
    bool DropAt(const QPoint& pos);                                  // true when the tab moved
    void EndDrag();

    int DraggedTab() const { return draggedTab_; }
    int MarkerTab() const { return markerTab_; }
    int MarkerX() const { return markerX_; }

    static const char* MimeType();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void StartDrag();

    int draggedTab_ = -1;
    int markerTab_ = -1;
    int markerX_ = 0;
    QPoint pressPos_;
};

} // namespace kv::launcher
