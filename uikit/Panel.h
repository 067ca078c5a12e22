#pragma once
// The plain panel of the forms: a face in one colour, an outer and an inner bevel of BevelWidth
// pixels each (raised or lowered), a border of the face colour between them, and a caption centred
// on the face. Bevel lines are drawn as the system draws polylines: without their end pixel.

#include "uikit/VclColor.h"

#include <QString>
#include <QWidget>

class QPainter;

namespace kv::uikit {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

    TBevelCut BevelInner() const { return bevelInner_; }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    int BevelWidth() const { return bevelWidth_; }
    int BorderWidth() const { return borderWidth_; }
    VclColor Color() const { return color_; }
    QString Caption() const { return caption_; }

    void setBevelInner(TBevelCut bevel);
    void setBevelOuter(TBevelCut bevel);
    void setBevelWidth(int width);     // at least 1
    void setBorderWidth(int width);    // at least 0
    void setColor(VclColor color);
    void setCaption(const QString& caption);

    // The RGB value of a stored colour with this widget's palette.
    QColor rgbOf(VclColor color) const { return color.toRgb(palette()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Drawn after the face and caption; the panel itself adds nothing.
    virtual void paintOver(QPainter& painter);
    // The bevels, face and caption.
    void paintPanel(QPainter& painter);

private:
    TBevelCut bevelInner_ = TBevelCut::bvNone;
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    VclColor color_ = clBtnFace;
    QString caption_;
};

using Panel = TPanel;

} // namespace kv::uikit
