/*
 * Sorts drawing points into a uniform grid of cells so that a rectangle or a neighbourhood can be
 * looked up without scanning the whole list. The constructor fixes the bounds and cell size first,
 * since the column and row lookups depend on them, then builds the offsets and the reordered
 * points. Queries turn coordinates into a range of cells and read those offsets.
 */
#include "dxf/point_grid.h"

#include <algorithm>
#include <cmath>

namespace korvala {

PointGrid::PointGrid(const std::vector<DrawingPoint>& points)
{
    if (points.empty())
        return;
    minX_ = maxX_ = points[0].x;
    minY_ = maxY_ = points[0].y;
    for (const DrawingPoint& p : points) {
        minX_ = std::min(minX_, p.x);
        maxX_ = std::max(maxX_, p.x);
        minY_ = std::min(minY_, p.y);
        maxY_ = std::max(maxY_, p.y);
    }
    // Aims at about four points per cell if evenly spread: 1000 points give ceil(sqrt(250)) = 16,
    // so 16 by 16 cells.
    const double side = std::ceil(std::sqrt(static_cast<double>(points.size()) / 4.0));
    columns_ = rows_ = static_cast<int>(std::clamp(side, 1.0, 2048.0));
    // Points all on one spot or one line still get cells of some size.
    cellWidth_ = std::max((maxX_ - minX_) / columns_, 1e-9);
    cellHeight_ = std::max((maxY_ - minY_) / rows_, 1e-9);

    // Counted, then placed: two passes and no list per cell.
    std::vector<std::uint32_t> cellOf(points.size());
    cellStart_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        cellOf[i] = static_cast<std::uint32_t>(row(points[i].y) * columns_ + column(points[i].x));
        ++cellStart_[cellOf[i] + 1];
    }
    // Running sums turn counts into starts: counts 2, 0, 3 become 0, 2, 2, 5, so cell c ends where
    // c + 1 starts.
    for (std::size_t c = 1; c < cellStart_.size(); ++c)
        cellStart_[c] += cellStart_[c - 1];
    order_.resize(points.size());
    std::vector<std::uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t i = 0; i < points.size(); ++i)
        order_[next[cellOf[i]]++] = static_cast<std::uint32_t>(i);
    sorted_.resize(points.size());
    for (std::size_t k = 0; k < order_.size(); ++k)
        sorted_[k] = points[order_[k]];
}

int PointGrid::column(double x) const
{
    // The maximum x would fall one column too far and is clamped into the last; clamping before
    // the cast keeps far-off values within int.
    return static_cast<int>(std::clamp(std::floor((x - minX_) / cellWidth_), 0.0, columns_ - 1.0));
}

int PointGrid::row(double y) const
{
    return static_cast<int>(std::clamp(std::floor((y - minY_) / cellHeight_), 0.0, rows_ - 1.0));
}

PointGrid::Cells PointGrid::cellsOver(double left, double bottom, double right, double top) const
{
    // Without this test, clamping would map a rectangle wholly outside to the edge cells.
    if (empty() || right < minX_ || left > maxX_ || top < minY_ || bottom > maxY_)
        return {0, 0, -1, -1};
    return {column(left), row(bottom), column(right), row(top)};
}

std::int64_t PointGrid::countIn(const Cells& cells) const
{
    if (cells.empty())
        return 0;
    std::int64_t count = 0;
    for (int cy = cells.y0; cy <= cells.y1; ++cy) {
        const std::size_t rowStart = static_cast<std::size_t>(cy) * columns_;
        // Cells of a row are adjacent in the order, so one subtraction counts them all.
        count += cellStart_[rowStart + cells.x1 + 1] - cellStart_[rowStart + cells.x0];
    }
    return count;
}

std::int64_t PointGrid::nearest(double x, double y, double reach) const
{
    std::int64_t best = -1;
    double bestDistance = reach * reach;
    forEachPointIn(cellsOver(x - reach, y - reach, x + reach, y + reach), [&](const DrawingPoint& p, std::uint32_t i) {
        const double dx = p.x - x;
        const double dy = p.y - y;
        // A point exactly at the reach still counts, and among equal distances the last visited
        // wins.
        if (const double d = dx * dx + dy * dy; d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    });
    return best;
}

}  // namespace korvala
