#pragma once
// The grid's two headers (private to the grid folder): the title row, which paints the titles at
// two pixels in, the colour of columns that cannot be sorted, fixed data columns as raised buttons
// and the sort marker; and the indicator column, which marks the current record (an arrow while
// browsing, an I-beam while editing, a star while inserting) and the bookmarked rows.

#include <QHeaderView>
#include <QPoint>
#include <QRect>

#include <vector>

namespace kv::uikit {

class TDBGridBr;

// The sort marker's strokes, for a title cell `cell` whose caption is `captionWidth` wide.
struct SortMarkerStroke {
    QPoint from, to;
    bool white;
};
std::vector<SortMarkerStroke> SortMarkerStrokes(const QRect& cell, int captionWidth, bool descending);

class GridTitleHeader : public QHeaderView {
public:
    explicit GridTitleHeader(TDBGridBr& grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TDBGridBr& grid_;
};

class GridIndicatorHeader : public QHeaderView {
public:
    explicit GridIndicatorHeader(TDBGridBr& grid);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TDBGridBr& grid_;
};

} // namespace kv::uikit
