// Painting the titles (sort marker, fixed data columns, title colours) and the indicator column.

#include "uikit/grid/GridHeaders.h"

#include "uikit/grid/TDBGridBr.h"

#include "runtime/dataset/DataSet.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <QStyleOptionHeader>
#include <qdrawutil.h>

namespace kv::uikit {

namespace {

constexpr int kIndicatorWidth = 11;
const QColor kGrey(128, 128, 128);

// The header's look without its text, in `face` when valid.
void paintFace(const QHeaderView& header, QPainter* painter, const QRect& rect, int section, const QColor& face)
{
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.rect = rect;
    option.section = section;
    option.orientation = header.orientation();
    option.state |= QStyle::State_Raised;
    if (face.isValid()) option.palette.setColor(QPalette::Button, face);
    header.style()->drawControl(QStyle::CE_HeaderSection, &option, painter, &header);
}

// A line from `from` to `to` without its end pixel, as the system's line drawing leaves it.
void lineWithoutEnd(QPainter* painter, QPoint from, QPoint to)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i < steps; ++i) {
        const int x = from.x() + (dx * i + (dx >= 0 ? steps / 2 : -(steps / 2))) / steps;
        const int y = from.y() + (dy * i + (dy >= 0 ? steps / 2 : -(steps / 2))) / steps;
        painter->drawPoint(x, y);
    }
}

} // namespace

// Descending: grey from (x + 8, t) to (x, t) to (x + 4, b), then white back to (x + 8, t).
// Ascending: grey from (x, b) to (x + 4, t), then white to (x + 8, b) and on to (x, b).
std::vector<SortMarkerStroke> SortMarkerStrokes(const QRect& cell, int captionWidth, bool descending)
{
    const int x = cell.left() + captionWidth + 6;
    const int t = cell.top() + 5;
    const int b = cell.bottom() + 1 - 7;   // the cell's bottom edge, exclusive as the system counts
    if (descending) {
        return {{{x + 8, t}, {x, t}, false}, {{x, t}, {x + 4, b}, false}, {{x + 4, b}, {x + 8, t}, true}};
    }
    return {{{x, b}, {x + 4, t}, false}, {{x + 4, t}, {x + 8, b}, true}, {{x + 8, b}, {x, b}, true}};
}

GridTitleHeader::GridTitleHeader(TDBGridBr& grid) : QHeaderView(Qt::Horizontal, &grid), grid_(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void GridTitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    const bool fixed = logicalIndex < grid_.FixedCols();
    const QColor titleColor =
        logicalIndex < grid_.ColumnCount() ? grid_.Columns(logicalIndex).TitleColor : QColor();
    if (fixed) {
        // A fixed data column's title is a raised button in the fixed colour.
        painter->fillRect(rect, palette().color(QPalette::Button));
        qDrawShadePanel(painter, rect.adjusted(0, 0, -1, -1), palette(), false, 1);
        painter->setPen(palette().color(QPalette::WindowText));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        paintFace(*this, painter, rect, logicalIndex, titleColor);
        // The style shades its face; a title colour is one flat colour inside the edges.
        if (titleColor.isValid()) painter->fillRect(rect.adjusted(0, 0, -1, -1), titleColor);
    }
    const QString caption = logicalIndex < grid_.ColumnCount()
        ? grid_.ColumnTitle(logicalIndex)
        : (model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString());
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->setFont(font());
    const QRect textRect = rect.adjusted(2, 2, -2, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    if ((grid_.TitleSort() || grid_.ColSorted() != -2) && logicalIndex == grid_.ColSorted()) {
        const int captionWidth = fontMetrics().horizontalAdvance(caption);
        for (const SortMarkerStroke& s : SortMarkerStrokes(rect, captionWidth, grid_.SortedDesc())) {
            painter->setPen(s.white ? QColor(Qt::white) : kGrey);
            lineWithoutEnd(painter, s.from, s.to);
        }
    }
    painter->restore();
}

GridIndicatorHeader::GridIndicatorHeader(TDBGridBr& grid) : QHeaderView(Qt::Vertical, &grid), grid_(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
    setSectionsClickable(false);
}

QSize GridIndicatorHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setWidth(kIndicatorWidth + 2);
    return size;
}

void GridIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    paintFace(*this, painter, rect, logicalIndex, {});
    TDataSet* ds = grid_.DataSet();
    if (ds && ds->Active() && logicalIndex == grid_.Model().currentRow()) {
        painter->setPen(Qt::black);
        painter->setBrush(Qt::black);
        const QPoint c = rect.center();
        switch (ds->State()) {
        case dsInsert:
            painter->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
            break;
        case dsEdit:
            painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
            painter->drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
            painter->drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
            break;
        default: {
            const QPoint arrow[] = {{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}};
            painter->drawPolygon(arrow, 3);
        }
        }
    }
    painter->restore();
}

} // namespace kv::uikit
