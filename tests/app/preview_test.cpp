// The preview of a drawing: where it draws what, how it follows the mouse,
// and how the main window offers it.
#include "app/preview_view.h"
#include "app/preview_window.h"
#include "app/tf_main.h"
#include "codes/code_table.h"
#include "dxf/drawing_format.h"
#include "dxf/drawing_reader.h"
#include "dxf/dxf_document.h"
#include "dxf/point_grid.h"
#include "tests/app/message_boxes.h"
#include "tests/app/window_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest>
#include <memory>
#include <vector>

using korvala::Drawing;
using korvala::PreviewView;
using Label = korvala::PreviewView::Label;
using korvala::testing::MessageBoxAnswers;
using korvala::testing::ScratchCurrentDirectory;
using korvala::testing::Tail;
using korvala::testing::writeFile;

namespace {

// Three points of the working list: names, then north X, east Y, elevation.
// In the drawing x is the east, y the north.
const QByteArray Working = "     3\r\n"
                           "      p1     100.000     200.000  10.500\r\n"
                           "      p2     100.000     210.000  11.250\r\n"
                           "      p3     120.000     200.000  12.000\r\n";

std::shared_ptr<const Drawing> drawingOf(const ScratchCurrentDirectory& dir, double nameHeight, double elevationHeight,
                                         double radius)
{
    writeFile(dir.file(QStringLiteral("00.txt")), Working);
    korvala::WriteDxfDocument("00.txt", "01.dxf", {nameHeight, elevationHeight, radius, {}, {}, {}});
    return std::make_shared<const Drawing>(korvala::ReadDrawing("01.dxf"));
}

std::shared_ptr<const Drawing> drawingOf(const ScratchCurrentDirectory& dir, double textHeight = 0.98,
                                         double radius = 0.5)
{
    return drawingOf(dir, textHeight, textHeight, radius);
}

// A point as the writer draws it, with a code or without (null).
struct Surveyed {
    const char* name;
    double north, east, elevation;
    const char* code;
};

// The drawing of `points` as the writer lays it out: the marker block, then
// every block reference, every name, every elevation, and the codes of the
// points that have one; `extraEntities` before the end.
std::shared_ptr<const Drawing> drawingOf(const ScratchCurrentDirectory& dir, const std::vector<Surveyed>& points,
                                         double nameHeight, double elevationHeight, double radius,
                                         const QByteArray& extraEntities = {})
{
    namespace format = korvala::drawing_format;
    const auto number = [](double v) { return QByteArray::number(v, 'f', 3); };
    const auto layer = [](std::string_view name) { return QByteArray(name.data(), static_cast<int>(name.size())); };
    const auto text = [&](std::string_view onLayer, double height, double x, double y, const QByteArray& value) {
        return "0\nTEXT\n8\n" + layer(onLayer) + "\n40\n" + number(height) + "\n10\n" + number(x) + "\n20\n" + number(y)
               + "\n1\n " + value + "\n";
    };
    QByteArray dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n" + layer(format::MarkerBlock) + "\n0\nCIRCLE\n40\n"
                     + number(radius) + "\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const Surveyed& p : points)
        dxf += "0\nINSERT\n8\n" + layer(format::PointLayer) + "\n2\n" + layer(format::MarkerBlock) + "\n10\n"
               + number(p.east) + "\n20\n" + number(p.north) + "\n";
    for (const Surveyed& p : points)
        dxf += text(format::NameLayer, nameHeight, p.east, p.north + format::NameOffset, p.name);
    for (const Surveyed& p : points)
        dxf += text(format::ElevationLayer, elevationHeight, p.east, p.north - format::ElevationOffset,
                    QByteArray::number(p.elevation, 'f', 2));
    for (const Surveyed& p : points)
        if (p.code)
            dxf += text(format::CodeLayer, nameHeight, p.east,
                        p.north - format::ElevationOffset - format::CodeDrop * nameHeight, p.code);
    dxf += extraEntities + "0\nENDSEC\n0\nEOF\n";
    writeFile(dir.file(QStringLiteral("coded.dxf")), dxf);
    return std::make_shared<const Drawing>(korvala::ReadDrawing("coded.dxf"));
}

// Four points some hundreds of units apart, two of them with codes.
const std::vector<Surveyed> Spread = {{"pp1111", 116392.604, -3861.314, 218.761, nullptr},
                                      {"vrt_1234", 117656.262, -3933.068, 217.119, "fence"},
                                      {"ctpp_321", 117954.046, -3081.364, 217.107, nullptr},
                                      {"123", 117374.396, -3271.661, 217.114, "well"}};

// Codes on five layers: lines, an area, a line of crosses, and points; in
// colours that show on white as they are (magenta, blue), darkened (green,
// yellow) and in black for white.
constexpr std::string_view CodeTable = "code;layer;colour;symbol;line\n"
                                       "ROAD;Дорога;6;circle;line\n"
                                       "HOUSE;Дома;5;square;area\n"
                                       "FENCE;Заборы;3;cross;line\n"
                                       "TREE;Деревья;7;triangle;point\n"
                                       "POLE;Опоры;2;circle;point\n";

// The drawing of a working list with the code table, its texts too small to
// show at true size.
std::shared_ptr<const Drawing> codedDrawingOf(const ScratchCurrentDirectory& dir, const QByteArray& working,
                                              double radius)
{
    writeFile(dir.file(QStringLiteral("00.txt")), working);
    std::vector<korvala::CodeTableProblem> problems;
    auto table = std::make_shared<const korvala::CodeTable>(korvala::readCodeTable(CodeTable, problems));
    [&] { QVERIFY(problems.empty()); }();
    korvala::WriteDxfDocument("00.txt", "01.dxf", {0.01, 0.01, radius, {}, {}, table});
    return std::make_shared<const Drawing>(korvala::ReadDrawing("01.dxf"));
}

// A working list line of a point at drawing x (east) and y (north).
QByteArray pointLine(int n, double x, double y, const char* code)
{
    return QStringLiteral("%1 %2 %3 100.000 %4\r\n")
        .arg(QStringLiteral("p%1").arg(n), 8)
        .arg(y, 11, 'f', 3)
        .arg(x, 11, 'f', 3)
        .arg(QString::fromUtf8(code))
        .toUtf8();
}

QImage rendered(const PreviewView& view)
{
    QImage image(view.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    view.render(painter, view.size());
    return image;
}

bool isColour(const QColor& c, char colour)
{
    const int r = c.red(), g = c.green(), b = c.blue();
    return (colour == 'r' && r > g + 60 && r > b + 60) || (colour == 'b' && b > r + 60 && b > g + 30)
           || (colour == 'g' && g > r + 40 && g > b + 20) || (colour == 'm' && r > g + 40 && b > g + 40)
           || (colour == 'y' && r > b + 60 && g > b + 60 && std::abs(r - g) < 40)
           || (colour == 'k' && std::max({r, g, b}) < 150 && std::max({r, g, b}) - std::min({r, g, b}) < 30);
}

// Pixels of a colour (red, blue, green, magenta: red and blue above green,
// yellow: red and green above blue, or black: dark grey to black) in a
// rectangle.
int countColoured(const QImage& image, QRect area, char colour)
{
    int count = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += isColour(image.pixelColor(x, y), colour);
    return count;
}

// From the first row of a rectangle with a pixel of a colour to the last:
// the height of what is drawn there in that colour.
int rowsColoured(const QImage& image, QRect area, char colour)
{
    int top = -1, bottom = -1;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isColour(image.pixelColor(x, y), colour)) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

// The labels of each point, and the layer of a label.
std::vector<std::vector<Label>> byPoint(const std::vector<Label>& labels, std::size_t points)
{
    std::vector<std::vector<Label>> result(points);
    for (const Label& l : labels)
        result[l.point].push_back(l);
    return result;
}

std::string layerOf(const Drawing& drawing, const Label& label)
{
    return drawing.layers[drawing.texts[label.text].layer];
}

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { korvala::setUpApplication("korvala"); }

    void draws_markers_and_texts_where_the_view_puts_them()
    {
        ScratchCurrentDirectory dir;
        PreviewView view(drawingOf(dir));
        view.resize(400, 300);
        // 10 pixels a unit around p1 (x 200, y 100): p2 lies 100 pixels
        // right of it, p3 200 pixels above it, out of view.
        view.setView(QPointF(200, 100), 10);
        const QImage image = rendered(view);
        const QPointF p1 = view.toScreen(200, 100);
        QCOMPARE(p1, QPointF(200, 150));
        // The marker: a circle of 5 pixels around each point, empty inside.
        QVERIFY(countColoured(image, QRect(p1.x() + 4, p1.y() - 1, 3, 3), 'r') > 0);
        QVERIFY(countColoured(image, QRect(p1.x() - 6, p1.y() - 1, 3, 3), 'r') > 0);
        QCOMPARE(countColoured(image, QRect(p1.x() - 1, p1.y() - 1, 3, 3), 'r'), 0);
        QVERIFY(countColoured(image, QRect(p1.x() + 100 + 4, p1.y() - 1, 3, 3), 'r') > 0);
        QCOMPARE(countColoured(image, QRect(0, 0, 400, 60), 'r'), 0);
        // Names in blue above the point, elevations in green below it, each
        // starting at its insertion point and about 10 pixels high.
        QVERIFY(countColoured(image, QRect(p1.x(), p1.y() - 20, 30, 12), 'b') > 10);
        QVERIFY(countColoured(image, QRect(p1.x(), p1.y() + 2, 50, 14), 'g') > 10);
        QCOMPARE(countColoured(image, QRect(p1.x() - 40, p1.y() - 30, 35, 60), 'b'), 0);
    }

    void at_true_size_texts_vanish_below_a_few_pixels_and_markers_become_dots()
    {
        ScratchCurrentDirectory dir;
        PreviewView view(drawingOf(dir, 1.0, 0.5));
        view.resize(400, 300);
        view.setTrueSize(true);
        const struct {
            double scale;
            bool texts;
        } cases[] = {{3.9, false}, {4.1, true}, {12, true}, {0.5, false}};
        for (const auto& c : cases) {
            view.setView(QPointF(200, 100), c.scale);
            const QImage image = rendered(view);
            const int textPixels = countColoured(image, image.rect(), 'b') + countColoured(image, image.rect(), 'g');
            QVERIFY2((textPixels > 0) == c.texts, qPrintable(QString::number(c.scale)));
            // A marker of less than two pixels' radius is a dot on its point.
            const QPointF p1 = view.toScreen(200, 100);
            QVERIFY(countColoured(image, QRect(p1.x() - 1, p1.y() - 1, 3, 3), 'r') > 0 || c.scale * 0.5 >= 2);
        }
    }

    void each_text_shows_from_exactly_the_threshold_size_data()
    {
        QTest::addColumn<double>("scale");
        // At true size.
        QTest::addColumn<bool>("names");
        QTest::addColumn<bool>("elevations");
        // Names 1 unit high, elevations half of that.
        constexpr double threshold = PreviewView::MinTextPixels;
        QTest::addRow("names at the threshold") << threshold << true << false;
        QTest::addRow("names just below it") << threshold * 0.998 << false << false;
        QTest::addRow("elevations at the threshold beside taller names") << 2 * threshold << true << true;
        QTest::addRow("elevations just below it beside taller names") << 2 * threshold * 0.998 << true << false;
    }

    void each_text_shows_from_exactly_the_threshold_size()
    {
        QFETCH(double, scale);
        QFETCH(bool, names);
        QFETCH(bool, elevations);
        ScratchCurrentDirectory dir;
        PreviewView view(drawingOf(dir, 1.0, 0.5, 0.5));
        view.resize(400, 300);
        view.setTrueSize(true);
        view.setView(QPointF(200, 100), scale);
        const QImage image = rendered(view);
        QCOMPARE(countColoured(image, image.rect(), 'b') > 0, names);
        QCOMPARE(countColoured(image, image.rect(), 'g') > 0, elevations);
    }

    void labels_are_readable_beside_their_markers_at_the_fitted_view_data()
    {
        QTest::addColumn<bool>("codes");
        QTest::addRow("the sample drawing") << false;
        QTest::addRow("codes on two of four points") << true;
    }

    void labels_are_readable_beside_their_markers_at_the_fitted_view()
    {
        QFETCH(bool, codes);
        ScratchCurrentDirectory dir;
        const auto drawing =
            codes ? drawingOf(dir, Spread, 0.98, 0.98, 0.3)
                  : std::make_shared<const Drawing>(korvala::ReadDrawing(korvala::testing::SampleDrawingPath));
        PreviewView view(drawing);
        view.resize(878, 630);
        view.fitAll();
        QVERIFY(0.98 * view.scale() < 1);  // true size: a pixel or less

        const std::vector<Label> labels = view.labels(view.size());
        const QImage image = rendered(view);
        const auto points = byPoint(labels, drawing->inserts.size());
        int codeLabels = 0, codePixels = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPointF at = view.toScreen(drawing->inserts[i].x, drawing->inserts[i].y);
            // A ring of 3 pixels' radius, empty inside.
            QVERIFY(rowsColoured(image, QRect(at.x() - 1, at.y() - 8, 3, 17), 'r') >= 7);
            QCOMPARE(countColoured(image, QRect(at.x(), at.y(), 1, 1), 'r'), 0);

            const bool hasCode = codes && Spread[i].code;
            QCOMPARE(points[i].size(), hasCode ? 3u : 2u);
            const QRectF* name = nullptr;
            const QRectF* elevation = nullptr;
            for (const Label& l : points[i]) {
                const std::string layer = layerOf(*drawing, l);
                const char colour = layer == "PointsName" ? 'b' : layer == "PointsHeight" ? 'g' : 'm';
                QVERIFY2(l.capPixels >= 9, layer.c_str());
                QVERIFY2(rowsColoured(image, l.box.toAlignedRect(), colour) >= 9, layer.c_str());
                QVERIFY2(countColoured(image, l.box.toAlignedRect(), colour) > 10, layer.c_str());
                // Right of the marker, not over it.
                QVERIFY2(l.box.left() >= at.x() + 3 && l.box.left() <= at.x() + 8, layer.c_str());
                if (layer == "PointsName") {
                    name = &l.box;
                    QVERIFY(l.box.bottom() <= at.y() && l.box.bottom() >= at.y() - 4);
                } else if (layer == "PointsHeight") {
                    elevation = &l.box;
                    QVERIFY(l.box.top() >= at.y() && l.box.top() <= at.y() + 4);
                } else {
                    QCOMPARE(layer, std::string("PointsCode"));
                    QVERIFY(elevation && l.box.top() >= elevation->bottom());
                    ++codeLabels;
                    codePixels += countColoured(image, l.box.toAlignedRect(), 'm');
                }
            }
            QVERIFY(name && elevation);
        }
        QCOMPARE(codeLabels, codes ? 2 : 0);
        // The code colour nowhere but in the codes' own places.
        QCOMPARE(countColoured(image, image.rect(), 'm'), codePixels);
        for (std::size_t a = 0; a < labels.size(); ++a)
            for (std::size_t b = a + 1; b < labels.size(); ++b)
                QVERIFY(!labels[a].box.intersects(labels[b].box));

        // At true size only, four dots again.
        view.setTrueSize(true);
        QVERIFY(view.labels(view.size()).empty());
        const QImage dots = rendered(view);
        for (const char colour : {'b', 'g', 'm'})
            QCOMPARE(countColoured(dots, dots.rect(), colour), 0);
        const QPointF first = view.toScreen(drawing->inserts[0].x, drawing->inserts[0].y);
        QVERIFY(countColoured(dots, QRect(first.x(), first.y(), 1, 1), 'r') > 0);
    }

    void labels_keep_their_true_size_and_place_where_that_is_readable_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("asDrawn");
        // Names and codes 1 unit high, elevations half of that.
        QTest::addRow("all too small") << 4.0 << false;
        QTest::addRow("names just readable, elevations not") << 9.0 << false;
        QTest::addRow("names larger, elevations still too small") << 12.0 << false;
        QTest::addRow("elevations just readable") << 18.0 << true;
        QTest::addRow("all larger") << 30.0 << true;
    }

    void labels_keep_their_true_size_and_place_where_that_is_readable()
    {
        QFETCH(double, scale);
        QFETCH(bool, asDrawn);
        ScratchCurrentDirectory dir;
        const auto drawing =
            drawingOf(dir, {{"p1", 100, 200, 10.5, "fence"}, {"p2", 100, 210, 11.25, nullptr}}, 1.0, 0.5, 0.1);
        PreviewView view(drawing);
        view.resize(700, 300);
        view.setView(QPointF(205, 100), scale);
        const auto points = byPoint(view.labels(view.size()), 2);
        QCOMPARE(points[0].size(), 3u);
        QCOMPARE(points[1].size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const QPointF at = view.toScreen(drawing->inserts[i].x, drawing->inserts[i].y);
            for (const Label& l : points[i]) {
                const korvala::DrawingText& t = drawing->texts[l.text];
                const QString what = QString::fromStdString(layerOf(*drawing, l));
                QCOMPARE(l.capPixels, std::max(9.0, t.height * scale));
                if (asDrawn) {
                    QCOMPARE(l.baseline, view.toScreen(t.x, t.y));
                } else {
                    QVERIFY2(l.box.left() >= at.x() + 3 && l.box.left() <= at.x() + 8, qPrintable(what));
                    for (const Label& other : points[i])
                        QVERIFY2(&other == &l || !other.box.intersects(l.box), qPrintable(what));
                }
            }
        }
    }

    void a_point_beside_the_view_shows_the_labels_that_reach_into_it_data()
    {
        QTest::addColumn<QPointF>("at");  // the point's pixel
        QTest::addColumn<bool>("shown");
        QTest::addRow("just left of the view") << QPointF(-12, 150) << true;
        QTest::addRow("just below the view") << QPointF(200, 305) << true;
        QTest::addRow("far left of it") << QPointF(-2000, 150) << false;
        QTest::addRow("far below it") << QPointF(200, 2000) << false;
    }

    void a_point_beside_the_view_shows_the_labels_that_reach_into_it()
    {
        QFETCH(QPointF, at);
        QFETCH(bool, shown);
        ScratchCurrentDirectory dir;
        PreviewView view(
            drawingOf(dir, {{"p1", 100, 200, 10.5, "fence"}, {"p2", 150, 250, 11, nullptr}}, 0.5, 0.5, 0.1));
        view.resize(400, 300);
        // p1 at `at`, p2 far off.
        const double scale = 10;
        view.setView(QPointF(200 - (at.x() - 200) / scale, 100 + (at.y() - 150) / scale), scale);
        QCOMPARE(view.toScreen(200, 100), at);
        const std::vector<Label> labels = view.labels(view.size());
        QCOMPARE(labels.empty(), !shown);
        bool reachesIn = false;
        for (const Label& l : labels) {
            QCOMPARE(l.point, 0u);
            reachesIn = reachesIn || l.box.intersects(QRectF(0, 0, 400, 300));
        }
        QCOMPARE(reachesIn, shown);
    }

    void crowds_above_the_point_limit_keep_the_density_picture_data()
    {
        constexpr int limit = static_cast<int>(PreviewView::ReadableLabelPoints);
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("top");  // the view's top edge, all fitted when 0
        QTest::addColumn<bool>("readable");
        QTest::addRow("all in view, at the limit") << limit << 0.0 << true;
        QTest::addRow("all in view, one more") << limit + 1 << 0.0 << false;
        // Rows 0 to 39 in view, the cells along the top edge holding more.
        QTest::addRow("the limit in view of twice as many") << 2 * limit << 39.7 << true;
        QTest::addRow("a row more in view") << 2 * limit << 40.2 << false;
    }

    void crowds_above_the_point_limit_keep_the_density_picture()
    {
        QFETCH(int, points);
        QFETCH(double, top);
        QFETCH(bool, readable);
        // Rows of 50 a unit apart: some 9 pixels apart in view.
        std::vector<std::string> names;
        for (int i = 0; i < points; ++i)
            names.push_back("p" + std::to_string(i));
        std::vector<Surveyed> crowd;
        for (int i = 0; i < points; ++i)
            crowd.push_back({names[i].c_str(), static_cast<double>(i / 50), static_cast<double>(i % 50), 100, "c"});
        ScratchCurrentDirectory dir;
        const auto drawing = drawingOf(dir, crowd, 0.1, 0.1, 0.05);
        PreviewView view(drawing);
        view.resize(500, 400);
        if (top == 0) {
            view.fitAll();
        } else {
            const double scale = 400 / 41.0;
            view.setView(QPointF(24.5, top - 200 / scale), scale);
            const QPointF topLeft = view.toDrawing(QPointF(0, 0));
            const QPointF bottomRight = view.toDrawing(QPointF(500, 400));
            QVERIFY(topLeft.x() < 0 && bottomRight.x() > 49 && bottomRight.y() < 0);
            // The cells under the view hold more than the limit.
            const korvala::PointGrid grid(drawing->inserts);
            QVERIFY(grid.countIn(grid.cellsOver(topLeft.x(), bottomRight.y(), bottomRight.x(), topLeft.y()))
                    > PreviewView::ReadableLabelPoints);
        }
        const QImage image = rendered(view);
        const QPointF middle = view.toScreen(25, 20);
        QCOMPARE(view.labels(view.size()).empty(), !readable);
        QCOMPARE(countColoured(image, image.rect(), 'm') > 0, readable);
        // A ring around the point, or the density picture's dot on it.
        QCOMPARE(countColoured(image, QRect(middle.x(), middle.y(), 1, 1), 'r') > 0, !readable);
    }

    void a_code_belongs_to_its_point_when_only_some_have_one()
    {
        ScratchCurrentDirectory dir;
        // Two points on one spot, each with a code, and a code of no point.
        const QByteArray stray = "0\nTEXT\n8\nPointsCode\n40\n1.000\n10\n500.000\n20\n500.000\n1\n stray\n";
        const auto drawing = drawingOf(dir,
                                       {{"a", 100, 200, 10.5, nullptr},
                                        {"b", 100, 210, 11.25, "fence"},
                                        {"c", 120, 200, 12, nullptr},
                                        {"d", 110, 205, 9, "post"},
                                        {"e", 110, 205, 9.5, "stake"}},
                                       1.0, 1.0, 0.5, stray);
        PreviewView view(drawing);
        view.resize(400, 300);
        view.setView(QPointF(205, 110), 4);
        QStringList codes;
        for (const Label& l : view.labels(view.size()))
            if (layerOf(*drawing, l) == "PointsCode")
                codes << QStringLiteral("%1 %2").arg(l.point).arg(
                    QString::fromStdString(std::string(drawing->text(drawing->texts[l.text]))).trimmed());
        codes.sort();
        QCOMPARE(codes, (QStringList{"1 fence", "3 post", "4 stake"}));

        const struct {
            double x, y;
            const char* status;
        } cases[] = {
            {200, 100, "x = 200.000   y = 100.000   пункт a, отметка 10.50"},
            {210, 100, "x = 210.000   y = 100.000   пункт b, отметка 11.25, код fence"},
            {200, 120, "x = 200.000   y = 120.000   пункт c, отметка 12.00"},
            // Of points on one spot, the last drawn.
            {205, 110, "x = 205.000   y = 110.000   пункт e, отметка 9.50, код stake"},
        };
        for (const auto& c : cases)
            QCOMPARE(view.describe(view.toScreen(c.x, c.y)), QString::fromUtf8(c.status));
    }

    void the_true_size_box_switches_what_the_window_shows()
    {
        ScratchCurrentDirectory dir;
        korvala::PreviewWindow window(QStringLiteral("coded.dxf"), drawingOf(dir, Spread, 0.98, 0.98, 0.3));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QApplication::processEvents();
        window.view()->fitAll();
        auto* box = window.findChild<QCheckBox*>(QStringLiteral("TrueSizeBox"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Истинный размер"));
        for (const bool trueSize : {false, true, false}) {
            QCOMPARE(box->isChecked(), trueSize);
            QCOMPARE(window.view()->trueSize(), trueSize);
            // The picture saved is the one shown.
            const QImage picture = window.picture();
            QCOMPARE(picture, rendered(*window.view()));
            QCOMPARE(countColoured(picture, picture.rect(), 'b') > 0, !trueSize);
            QCOMPARE(countColoured(picture, picture.rect(), 'm') > 0, !trueSize);
            box->click();
        }
    }

    void layer_colours_follow_the_colour_index_and_show_on_white()
    {
        // A layer the LAYER table lacks keeps today's marker red; white is
        // drawn black.
        QCOMPARE(PreviewView::layerColour(0), QColor(200, 30, 30));
        QCOMPARE(PreviewView::layerColour(7), QColor(Qt::black));
        const struct {
            int aci;
            char colour;
        } named[] = {{1, 'r'},  {2, 'y'},   {3, 'g'},   {5, 'b'}, {6, 'm'},   {10, 'r'}, {50, 'y'},
                     {90, 'g'}, {170, 'b'}, {210, 'm'}, {8, 'k'}, {250, 'k'}, {255, 'k'}};
        for (const auto& c : named) {
            const QColor colour = PreviewView::layerColour(c.aci);
            QVERIFY2(isColour(colour, c.colour), qPrintable(QStringLiteral("%1: %2").arg(c.aci).arg(colour.name())));
        }
        // Of a hue (blue), the odd shades pale, the later ones darker.
        const auto saturation = [](int aci) { return PreviewView::layerColour(aci).hsvSaturationF(); };
        QVERIFY(saturation(171) < saturation(170));
        QVERIFY(PreviewView::layerColour(178).valueF() < PreviewView::layerColour(170).valueF());
        for (int aci = 1; aci <= 255; ++aci) {
            const QColor c = PreviewView::layerColour(aci);
            QVERIFY2(0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() <= 141, qPrintable(QString::number(aci)));
        }
    }

    // Each code's markers as its symbol and its lines, in its layer's
    // colour; a point without a code as before.
    void a_coded_drawing_shows_each_layer_in_its_colour()
    {
        ScratchCurrentDirectory dir;
        const struct {
            double x, y;
            const char* code;
        } points[] = {
            {0, 0, "ROAD"},   {10, 0, "ROAD"},   {10, 10, "ROAD"}, {20, 0, "HOUSE"},
            {30, 0, "HOUSE"}, {30, 10, "HOUSE"}, {0, 20, "FENCE"}, {10, 20, "FENCE"},
            {20, 20, "TREE"}, {40, 20, "POLE"},  {40, 0, ""},
        };
        QByteArray working = QByteArray::number(static_cast<int>(std::size(points))).rightJustified(6) + "\r\n";
        for (std::size_t i = 0; i < std::size(points); ++i)
            working += pointLine(static_cast<int>(i) + 1, points[i].x, points[i].y, points[i].code);
        const auto drawing = codedDrawingOf(dir, working, 1.0);
        QCOMPARE(drawing->lines.size(), 3u);
        PreviewView view(drawing);
        view.resize(600, 400);
        view.setTrueSize(true);  // no texts, markers of 10 pixels
        view.setView(QPointF(20, 10), 10);
        const QImage image = rendered(view);
        const auto near = [&](double x, double y, double dx, double dy, char colour) {
            const QPointF at = view.toScreen(x, y) + QPointF(dx, dy);
            return countColoured(image, QRect(qRound(at.x()) - 1, qRound(at.y()) - 1, 3, 3), colour);
        };
        // The road open: along its two segments, not back to its start.
        QVERIFY(near(5, 0, 0, 0, 'm') > 0);
        QVERIFY(near(10, 5, 0, 0, 'm') > 0);
        QCOMPARE(near(5, 5, 0, 0, 'm'), 0);
        // Its markers circles: below the point, not at a square's corner.
        QVERIFY(near(0, 0, 0, 10, 'm') > 0);
        QCOMPARE(near(0, 0, -10, 10, 'm'), 0);
        // The house closed, back to its first corner; its markers squares.
        QVERIFY(near(30, 5, 0, 0, 'b') > 0);
        QVERIFY(near(25, 5, 0, 0, 'b') > 0);
        QVERIFY(near(20, 0, -10, 10, 'b') > 0);
        QCOMPARE(near(20, 0, -4, 4, 'b'), 0);
        // The fence's crosses along the axes: arms above and left of the
        // point, nothing on the diagonal.
        QVERIFY(near(0, 20, 0, -6, 'g') > 0);
        QVERIFY(near(0, 20, -6, 0, 'g') > 0);
        QCOMPARE(near(0, 20, -6, -6, 'g'), 0);
        QVERIFY(near(5, 20, 0, 0, 'g') > 0);
        // The tree in black (colour 7): a triangle, its top above the point,
        // its base below it; empty about the point and where a circle or a
        // square would be.
        QVERIFY(near(20, 20, 0, -8, 'k') > 0);
        QVERIFY(near(20, 20, 0, 5, 'k') > 0);
        QVERIFY(near(20, 20, 6, 5, 'k') > 0);
        QCOMPARE(near(20, 20, 0, 0, 'k'), 0);
        QCOMPARE(near(20, 20, -10, 0, 'k'), 0);
        QCOMPARE(near(20, 20, -10, -10, 'k'), 0);
        // The pole's yellow darkened, a circle.
        QVERIFY(near(40, 20, 10, 0, 'y') > 0);
        QCOMPARE(near(40, 20, 0, 0, 'y'), 0);
        // The point without a code: today's red circle, on no line.
        QVERIFY(near(40, 0, 10, 0, 'r') > 0);
        QVERIFY(near(40, 0, -10, 0, 'r') > 0);
        QCOMPARE(near(40, 0, 0, 0, 'r'), 0);
        // Nothing else in those colours between the shapes.
        for (const char colour : {'m', 'b', 'g', 'k', 'y', 'r'})
            QCOMPARE(near(35, 10, 0, 0, colour), 0);
    }

    void a_line_shows_wherever_it_crosses_the_view_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("north");  // of the view's centre
        QTest::addColumn<bool>("shown");
        // The road 1000 units long along y = 0, its markers a tenth of a unit.
        QTest::addRow("all of it, its markers dots") << 0.3 << 0.0 << true;
        QTest::addRow("its ends beyond the view") << 10.0 << 0.0 << true;
        QTest::addRow("its ends millions of pixels away") << 1e7 << 0.0 << true;
        QTest::addRow("beside the view") << 10.0 << 50.0 << false;
    }

    void a_line_shows_wherever_it_crosses_the_view()
    {
        QFETCH(double, scale);
        QFETCH(double, north);
        QFETCH(bool, shown);
        ScratchCurrentDirectory dir;
        PreviewView view(
            codedDrawingOf(dir, "     2\r\n" + pointLine(1, 0, 0, "ROAD") + pointLine(2, 1000, 0, "ROAD"), 0.1));
        view.resize(400, 300);
        view.setTrueSize(true);
        view.setView(QPointF(500, north), scale);
        const QImage image = rendered(view);
        const int row = qRound(view.toScreen(500, 0).y());
        const QPointF first = view.toScreen(0, 0), last = view.toScreen(1000, 0);
        for (const int x : {5, 100, 200, 300, 394}) {
            if (x < first.x() + 3 || x > last.x() - 3)
                continue;
            QVERIFY2((countColoured(image, QRect(x, row - 1, 1, 3), 'm') > 0) == shown, qPrintable(QString::number(x)));
        }
        QCOMPARE(countColoured(image, image.rect(), 'm') > 0, shown);
        // Nowhere else: a line across, a pixel or two high.
        if (shown)
            QVERIFY(rowsColoured(image, image.rect(), 'm') <= 3);
    }

    // More segments in view than are drawn smooth: each still drawn, in its
    // colour, pixel by pixel.
    void a_crowd_of_lines_is_drawn_whole()
    {
        // One road back and forth 100 units wide, 20001 segments, and a
        // fence below it.
        constexpr int count = 20002;
        QByteArray working = QByteArray::number(count + 2).rightJustified(6) + "\r\n";
        for (int i = 0; i < count; ++i)
            working += pointLine(i + 1, i % 2 ? 100 : 0, i * 0.01, "ROAD");
        working += pointLine(count + 1, 0, -50, "FENCE") + pointLine(count + 2, 100, -30, "FENCE");
        ScratchCurrentDirectory dir;
        const auto drawing = codedDrawingOf(dir, working, 0.05);
        QCOMPARE(drawing->vertices.size(), static_cast<std::size_t>(count + 2));
        PreviewView view(drawing);
        view.resize(400, 300);
        view.fitAll();
        const QImage image = rendered(view);
        const int middle = qRound(view.toScreen(50, 0).x());
        const int top = qRound(view.toScreen(50, (count - 1) * 0.01).y());
        const int bottom = qRound(view.toScreen(50, 0).y());
        QVERIFY(bottom - top > 200);
        QCOMPARE(countColoured(image, QRect(middle, top + 1, 1, bottom - top - 1), 'm'), bottom - top - 1);
        QCOMPARE(image.pixelColor(middle, (top + bottom) / 2), QColor(255, 0, 255));
        QCOMPARE(countColoured(image, QRect(middle, 0, 1, top - 1), 'm'), 0);
        QCOMPARE(countColoured(image, QRect(middle, bottom + 2, 1, 40), 'm'), 0);
        // The fence whole, pixel by pixel, in its colour, between the dots
        // of its two points.
        const QPointF from = view.toScreen(0, -50), to = view.toScreen(100, -30);
        for (int x = qCeil(from.x()) + 2; x < to.x() - 3; ++x) {
            const double y = from.y() + (to.y() - from.y()) * (x - from.x()) / (to.x() - from.x());
            QVERIFY2(countColoured(image, QRect(x, qFloor(y) - 1, 1, 3), 'g') > 0, qPrintable(QString::number(x)));
        }

        // Zoomed into its middle: every segment there crosses, 10 pixels apart.
        view.setView(QPointF(50, 100), 1000);
        const QImage close = rendered(view);
        int crossings = 0;
        for (int i = 9985; i <= 10015; ++i) {
            const int y = qRound(view.toScreen(50, i * 0.01 + 0.005).y());
            if (y < 2 || y > 297)
                continue;
            QVERIFY2(countColoured(close, QRect(200, y - 1, 1, 3), 'm') > 0, qPrintable(QString::number(i)));
            QCOMPARE(countColoured(close, QRect(200, y + 3, 1, 5), 'm'), 0);
            ++crossings;
        }
        QCOMPARE(crossings, 30);
    }

    void fits_every_point_and_zooms_about_the_cursor()
    {
        ScratchCurrentDirectory dir;
        const auto drawing = drawingOf(dir);
        PreviewView view(drawing);
        view.resize(500, 400);
        view.fitAll();
        for (const korvala::DrawingPoint& p : drawing->inserts) {
            const QPointF at = view.toScreen(p.x, p.y);
            QVERIFY(at.x() >= 0.04 * 500 && at.x() <= 0.96 * 500);
            QVERIFY(at.y() >= 0.04 * 400 && at.y() <= 0.96 * 400);
        }
        // The wider extent (20 north) fills the height less its margins.
        QVERIFY(qAbs(view.scale() - 400 * 0.9 / 20) < 1e-9);

        const QPointF cursor(123, 77);
        const QPointF before = view.toDrawing(cursor);
        const double scale = view.scale();
        QWheelEvent wheel(cursor, view.mapToGlobal(cursor), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        QVERIFY(qAbs(view.scale() - scale * 1.5625) < 1e-9);
        QVERIFY(qAbs(view.toDrawing(cursor).x() - before.x()) < 1e-9);
        QVERIFY(qAbs(view.toDrawing(cursor).y() - before.y()) < 1e-9);

        // Dragging takes the drawing point under the mouse along with it.
        const QPointF grabbed = view.toDrawing(QPointF(100, 100));
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseMove(&view, QPoint(130, 90));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(130, 90));
        QVERIFY(qAbs(view.toDrawing(QPointF(130, 90)).x() - grabbed.x()) < 1e-9);
        QVERIFY(qAbs(view.toDrawing(QPointF(130, 90)).y() - grabbed.y()) < 1e-9);

        // Home fits everything again.
        QTest::keyClick(&view, Qt::Key_Home);
        QVERIFY(qAbs(view.scale() - 400 * 0.9 / 20) < 1e-9);
        QCOMPARE(view.toScreen(205, 110), QPointF(250, 200));
    }

    void the_status_line_names_the_point_under_the_cursor()
    {
        ScratchCurrentDirectory dir;
        PreviewView view(drawingOf(dir));
        view.resize(400, 300);
        view.setView(QPointF(200, 100), 10);
        QCOMPARE(view.describe(view.toScreen(210, 100) + QPointF(2, 1)),
                 QStringLiteral("x = 210.200   y = 99.900   пункт p2, отметка 11.25"));
        QCOMPARE(view.describe(QPointF(0, 0)), QStringLiteral("x = 180.000   y = 115.000"));
    }

    void the_button_follows_the_drawing_field_and_opens_the_preview()
    {
        ScratchCurrentDirectory dir;
        drawingOf(dir);
        writeFile(dir.file(QStringLiteral("bad.dxf")), "no drawing\r\n");
        korvala::TfMain window;
        window.setProcessEnder([] {});
        auto* button = window.findChild<QPushButton*>(QStringLiteral("Button6"));
        auto* field = window.findChild<QWidget*>(QStringLiteral("FileNameEdit2"))->findChild<QLineEdit*>();
        QVERIFY(button && field);
        QCOMPARE(button->text(), QStringLiteral("Просмотр"));
        QVERIFY(!button->isEnabled());
        const struct {
            const char* name;
            bool enabled;
        } cases[] = {{"01.dxf", true}, {"missing.dxf", false}, {"", false}, {"bad.dxf", true}};
        for (const auto& c : cases) {
            field->setText(QString::fromUtf8(c.name));
            QVERIFY2(button->isEnabled() == c.enabled, c.name);
        }

        // A file that is no drawing: the error dialog, no window.
        MessageBoxAnswers boxes;
        boxes.answer(QStringLiteral("&OK"));
        button->click();
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Unable to read drawing \"bad.dxf\": no group code, line 1.") + Tail});
        QVERIFY(!window.findChild<korvala::PreviewWindow*>());

        field->setText(QStringLiteral("01.dxf"));
        button->click();
        auto* preview = window.findChild<korvala::PreviewWindow*>();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("Просмотр — 01.dxf"));
        QVERIFY(preview->isWindow());
        QCOMPARE(boxes.unexpected(), 0);
        preview->close();
    }
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
