/*
 * Checks that a point grid puts points into the right cells, counts and visits them by cell, and
 * finds the nearest one within a reach. The fixture places points whose cells are worked out by
 * hand, builds the grid from them last, and lets the tests hold the grid's answers against a plain
 * scan of the recorded cells. Its tests run for a wide drawing and again with x and y swapped;
 * they speak in wide coordinates and the fixture's helpers do the swapping. Tests without the
 * fixture cover no points at all, points without width or height, and survey-sized coordinates.
 */
#include "dxf/point_grid.h"

#include <algorithm>
#include <cstdint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace korvala {
namespace {

using ::testing::ElementsAreArray;

// A drawing far wider than high, 400 by 4, and the same turned on its side.
// Its 41 points make a grid of 4 by 4 cells, each 100 wide and 1 high, so a
// row found by the cell width or a column by the cell height lands in the
// wrong cell.
enum class Shape { Wide, Tall };

// GoogleTest finds this by argument-dependent lookup when it prints the parameter, so it has to
// stay in the namespace of Shape.
void PrintTo(Shape shape, std::ostream* out)
{
    *out << (shape == Shape::Wide ? "wide" : "tall");
}

struct Placed {
    const char* what;
    double x, y;
    // The expected cell in the wide drawing, counted from 0. A point on an inner border goes to
    // the higher cell: (250, 3) gives column 250 / 100 = 2 and row 3 / 1 = 3. At the outer edge no
    // higher cell exists, so x = 400 is expected in column 3 and not 4.
    int column, row;
};

const Placed HandPlaced[] = {
    {"the near corner", 0, 0, 0, 0},
    {"the far corner", 400, 4, 3, 3},
    {"the corner of four cells", 100, 1, 1, 1},
    {"a border between columns", 200, 2.5, 2, 2},
    {"a border between rows", 250, 3, 2, 3},
    {"the top edge", 350, 4, 3, 3},
    {"the right edge", 400, 0.5, 3, 0},
    {"just short of a corner", 99.99, 0.99, 0, 0},
    {"high up at the left", 10, 3.75, 0, 3},
    {"just left of a border", 99.5, 2.5, 0, 2},
};
// Also the index of the first centre point, as the hand-placed ones are added first. The tests
// name points by their index in this table, 8 being "high up at the left", so a row put in before
// the end shifts those numbers.
constexpr int HandPlacedCount = static_cast<int>(std::size(HandPlaced));
// Then two points on the centre of each cell, row by row.
int centrePoint(int pass, int column, int row)
{
    // Repeats the order of the constructor's loops: 16 centres a pass, four a row. centrePoint(1,
    // 1, 1) is 10 + 16 + 4 + 1 = 31, and its twin from the first pass is 15.
    return HandPlacedCount + pass * 16 + row * 4 + column;
}

class point_grid_test : public ::testing::TestWithParam<Shape> {
protected:
    point_grid_test()
    {
        for (const Placed& p : HandPlaced)
            add(p.x, p.y, p.column, p.row);
        for (int pass = 0; pass < 2; ++pass)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    add(100 * column + 50, row + 0.5, column, row);
        // Built only now, from the full list of 10 + 32 = 42 points; the indexes the grid hands
        // back are positions in this list.
        grid_.emplace(points_);
    }

    bool tall() const { return GetParam() == Shape::Tall; }
    // Coordinates and cells of the wide drawing, turned for the tall one.
    std::pair<double, double> turned(double x, double y) const { return tall() ? std::pair(y, x) : std::pair(x, y); }
    // Columns and rows change places, so {1, 2, 1, 2} becomes {2, 1, 2, 1}.
    PointGrid::Cells turned(PointGrid::Cells c) const { return tall() ? PointGrid::Cells{c.y0, c.x0, c.y1, c.x1} : c; }
    PointGrid::Cells cellsOver(double left, double bottom, double right, double top) const
    {
        // Each corner is swapped as a whole, which keeps the lower left one lower left: the area
        // (120, 0) to (180, 4) becomes (0, 120) to (4, 180).
        const auto [l, b] = turned(left, bottom);
        const auto [r, t] = turned(right, top);
        return grid().cellsOver(l, b, r, t);
    }
    std::int64_t nearest(double x, double y, double reach) const
    {
        const auto [tx, ty] = turned(x, y);
        // The reach is a distance and stays the same when the drawing is turned.
        return grid().nearest(tx, ty, reach);
    }
    const PointGrid& grid() const { return *grid_; }
    // The points whose cell lies in `cells`, by where they were placed.
    std::vector<std::uint32_t> placedIn(PointGrid::Cells cells) const
    {
        std::vector<std::uint32_t> found;
        for (std::uint32_t i = 0; i < cells_.size(); ++i) {
            const auto [column, row] = cells_[i];
            // Both ends of a range belong to it. The scan uses no answer of the grid's about
            // points, and gives indexes in rising order.
            if (!cells.empty() && column >= cells.x0 && column <= cells.x1 && row >= cells.y0 && row <= cells.y1)
                found.push_back(i);
        }
        return found;
    }

    std::vector<DrawingPoint> points_;
    std::vector<std::pair<int, int>> cells_;  // column and row of each point, as placed

private:
    void add(double x, double y, int column, int row)
    {
        const auto [tx, ty] = turned(x, y);
        points_.push_back({tx, ty});
        // Pushed together with the point, so that cells_[i] belongs to points_[i]; these are the
        // cells after turning.
        cells_.push_back(tall() ? std::pair(row, column) : std::pair(column, row));
    }
    // Optional because the grid can be built only after the points are collected. The constructor
    // fills it before a test body runs, which is what lets grid() dereference it.
    std::optional<PointGrid> grid_;
};

TEST_P(point_grid_test, puts_each_point_in_the_cell_that_holds_it)
{
    // The expected cells hold only for a grid of 4 by 4, so any other size stops the test here.
    ASSERT_EQ(grid().columns(), 4);
    ASSERT_EQ(grid().rows(), 4);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        SCOPED_TRACE(i < std::size(HandPlaced) ? HandPlaced[i].what : "the centre of a cell");
        EXPECT_EQ(grid().column(points_[i].x), cells_[i].first);
        EXPECT_EQ(grid().row(points_[i].y), cells_[i].second);
    }
}

TEST_P(point_grid_test, counts_the_points_of_each_cell)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(::testing::Message() << "column " << column << ", row " << row);
            const PointGrid::Cells cell{column, row, column, row};
            EXPECT_EQ(grid().countIn(cell), static_cast<std::int64_t>(placedIn(cell).size()));
        }
    EXPECT_EQ(grid().countIn({0, 0, 3, 3}), static_cast<std::int64_t>(points_.size()));
    // The hand-placed points make some cells fuller than others.
    EXPECT_EQ(grid().countIn(turned(PointGrid::Cells{0, 0, 0, 0})), 4);
    // The points at (400, 4) and (350, 4) and the two centres.
    EXPECT_EQ(grid().countIn(turned(PointGrid::Cells{3, 3, 3, 3})), 4);
    // The two centres alone, as no hand-placed point lies in this cell.
    EXPECT_EQ(grid().countIn(turned(PointGrid::Cells{1, 2, 1, 2})), 2);
}

TEST_P(point_grid_test, visits_the_points_of_the_cells_an_area_touches)
{
    const struct {
        const char* what;
        double left, bottom, right, top;
        PointGrid::Cells cells;
    } cases[] = {
        {"inside one cell", 310, 3.2, 320, 3.4, {3, 3, 3, 3}},
        // A point on a border belongs to the next cell, so an area up to the
        // border takes that cell in.
        {"up to the borders of the first cell", 0, 0, 100, 1, {0, 0, 1, 1}},
        {"a strip along one row", 0, 2.2, 400, 2.8, {0, 2, 3, 2}},
        {"a strip down one column", 120, 0, 180, 4, {1, 0, 1, 3}},
        {"beyond the extent all round", -50, -1, 500, 10, {0, 0, 3, 3}},
        {"touching the far corner alone", 400, 4, 410, 5, {3, 3, 3, 3}},
        {"wholly to the left", -10, 0, -1, 4, {0, 0, -1, -1}},
        {"wholly above", 0, 4.5, 400, 6, {0, 0, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PointGrid::Cells cells = cellsOver(c.left, c.bottom, c.right, c.top);
        // Expected cells are written for the wide drawing. For an empty range only the emptiness
        // is compared, not its bounds.
        const PointGrid::Cells expected = c.cells.empty() ? c.cells : turned(c.cells);
        EXPECT_EQ(cells.empty(), expected.empty());
        if (!expected.empty()) {
            EXPECT_EQ(cells.x0, expected.x0);
            EXPECT_EQ(cells.y0, expected.y0);
            EXPECT_EQ(cells.x1, expected.x1);
            EXPECT_EQ(cells.y1, expected.y1);
        }
        std::vector<std::uint32_t> visited;
        grid().forEachPointIn(cells, [&](const DrawingPoint& p, std::uint32_t i) {
            EXPECT_EQ(p.x, points_[i].x);
            EXPECT_EQ(p.y, points_[i].y);
            visited.push_back(i);
        });
        // The order of visits is left open; sorting makes it comparable with the rising indexes of
        // placedIn. A point visited twice would still show as an extra entry.
        std::sort(visited.begin(), visited.end());
        EXPECT_THAT(visited, ElementsAreArray(placedIn(expected)));
        EXPECT_EQ(grid().countIn(cells), static_cast<std::int64_t>(visited.size()));
    }
}

TEST_P(point_grid_test, finds_the_nearest_point_within_reach)
{
    // In "in the next cell", point 9 at (99.5, 2.5) is about 1.5 away across the border, while the
    // centres of the query's own cell are 49 away. A search that stayed in its own cell would miss
    // it.
    const struct {
        const char* what;
        double x, y, reach;
        std::int64_t point;
    } cases[] = {
        {"in the top row", 10.2, 3.7, 0.5, 8},
        {"out of reach", 10, 3.0, 0.5, -1},
        {"at exactly the reach", 10, 3.25, 0.5, 8},
        {"in the next cell, nearer than those of its own", 101, 2.6, 30, 9},
        {"at the far corner", 399.5, 3.9, 1, 1},
        {"of two on one spot, the later in the file", 150, 1.5, 1, centrePoint(1, 1, 1)},
        {"beside the drawing", 1000, 1000, 5, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nearest(c.x, c.y, c.reach), c.point);
    }
}

INSTANTIATE_TEST_SUITE_P(shapes, point_grid_test, ::testing::Values(Shape::Wide, Shape::Tall),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // GoogleTest makes these part of the test names, so they must be
                             // unique and hold only letters, digits and underscores.
                             return info.param == Shape::Wide ? "wide_and_flat" : "tall_and_narrow";
                         });

TEST(point_grid_without_extent_test, finds_nothing_without_points)
{
    const PointGrid grid({});
    EXPECT_TRUE(grid.empty());
    // Even a huge area touches no cell, and the empty range must then be accepted by countIn.
    EXPECT_TRUE(grid.cellsOver(-1e9, -1e9, 1e9, 1e9).empty());
    EXPECT_EQ(grid.countIn(grid.cellsOver(-1e9, -1e9, 1e9, 1e9)), 0);
    EXPECT_EQ(grid.nearest(0, 0, 1e9), -1);
}

TEST(point_grid_without_extent_test, finds_points_that_lie_on_one_spot_or_one_line)
{
    const struct {
        const char* what;
        double dx, dy;  // from one point to the next
    } cases[] = {{"one spot", 0, 0}, {"a line east", 0.25, 0}, {"a line north", 0, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DrawingPoint> points;
        for (int i = 0; i < 40; ++i)
            points.push_back({-3861.314 + c.dx * i, 116392.604 + c.dy * i});
        const PointGrid grid(points);
        // Takes in each case whole: 39 steps of 0.25 are 9.75, which ends at x = -3851.564 or y =
        // 116402.354.
        const PointGrid::Cells around = grid.cellsOver(-3862, 116392, -3850, 116403);
        EXPECT_EQ(grid.countIn(around), 40);
        int visited = 0;
        grid.forEachPointIn(around, [&](const DrawingPoint&, std::uint32_t) { ++visited; });
        EXPECT_EQ(visited, 40);
        // On one spot all 40 points tie and the last index wins; on a line the neighbour is 0.25
        // away, beyond the reach of 0.1.
        EXPECT_EQ(grid.nearest(points[39].x, points[39].y, 0.1), 39);
        EXPECT_EQ(grid.nearest(points[0].x - 1, points[0].y - 1, 0.1), -1);
    }
}

TEST(point_grid_spread_test, finds_every_point_of_a_survey_at_its_own_position)
{
    // Survey-sized coordinates whose cell borders fall between decimals: a
    // point placed in one cell but looked for in its neighbour is missed.
    std::vector<DrawingPoint> points;
    // A fixed seed gives the same points on every run. The unsigned product wraps around, which is
    // well defined.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // From 0 to 99.999 in steps of 0.001.
        return static_cast<double>((seed >> 8) % 100000) / 1000.0;
    };
    for (int i = 0; i < 2000; ++i)
        points.push_back({-3933.068 + 8.517 * next(), 116392.604 + 0.731 * next()});
    const PointGrid grid(points);
    // Pins the size of the grid, on which the position of the cell borders depends.
    ASSERT_EQ(grid.columns(), 23);
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        const DrawingPoint& p = points[i];
        bool seen = false;
        // An area of no width or height, which must still give the cell that holds the point.
        grid.forEachPointIn(grid.cellsOver(p.x, p.y, p.x, p.y),
                            [&](const DrawingPoint&, std::uint32_t k) { seen = seen || k == i; });
        EXPECT_TRUE(seen) << "point " << i;
        // With a reach of 0 only a point at exactly this position counts. Any index will do here;
        // the visit above asks for point i itself.
        EXPECT_GE(grid.nearest(p.x, p.y, 0), 0) << "point " << i;
    }
}

}  // namespace
}  // namespace korvala
