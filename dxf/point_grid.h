#pragma once

#include "dxf/drawing_reader.h"

#include <cstdint>
#include <vector>

namespace korvala {

// The points of a drawing sorted into equal cells over their extent, about
// four a cell where they spread evenly, so that what lies in an area is found
// without a look at every point. A point on a border between cells belongs
// to the cell above or to the right of it; one on the far edge of the extent
// to the last cell.
class PointGrid {
public:
    // Columns x0..x1 and rows y0..y1 of the grid, both ends included; no
    // cells at all when x1 < x0.
    struct Cells {
        int x0, y0, x1, y1;
        bool empty() const { return x1 < x0 || y1 < y0; }
    };

    explicit PointGrid(const std::vector<DrawingPoint>& points);

    bool empty() const { return order_.empty(); }
    std::size_t size() const { return order_.size(); }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The extent of the points; all zero without points.
    double minX() const { return minX_; }
    double minY() const { return minY_; }
    double maxX() const { return maxX_; }
    double maxY() const { return maxY_; }

    // The column and row that hold drawing coordinates x and y, the nearest
    // one for coordinates beyond the extent.
    int column(double x) const;
    int row(double y) const;

    // The cells that an area of the drawing touches, or none when it lies
    // wholly beside the points.
    Cells cellsOver(double left, double bottom, double right, double top) const;
    std::int64_t countIn(const Cells& cells) const;
    // Calls visit(point, index in the drawing) for each point of the cells,
    // cell by cell, each row left to right, the rows from the bottom up.
    template <typename Visit> void forEachPointIn(const Cells& cells, Visit visit) const;

    // The index of the nearest point at most `reach` from (x, y), or -1.
    // Of points as near as each other, the last in the order visited.
    std::int64_t nearest(double x, double y, double reach) const;

private:
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    int columns_ = 1, rows_ = 1;
    double cellWidth_ = 1, cellHeight_ = 1;
    std::vector<std::uint32_t> cellStart_;  // columns_ * rows_ + 1
    std::vector<std::uint32_t> order_;      // point indexes cell by cell
    std::vector<DrawingPoint> sorted_;      // the points in that order, walked in memory order
};

template <typename Visit> void PointGrid::forEachPointIn(const Cells& cells, Visit visit) const
{
    if (cells.empty())
        return;
    for (int cy = cells.y0; cy <= cells.y1; ++cy) {
        const std::size_t rowStart = static_cast<std::size_t>(cy) * columns_;
        const std::uint32_t begin = cellStart_[rowStart + cells.x0];
        const std::uint32_t end = cellStart_[rowStart + cells.x1 + 1];
        for (std::uint32_t k = begin; k < end; ++k)
            visit(sorted_[k], order_[k]);
    }
}

}  // namespace korvala
