// The preview of a drawing: where it draws what, how it follows the mouse,
// and how the main window offers it.
#include "app/preview_view.h"
#include "app/preview_window.h"
#include "app/tf_main.h"
#include "dxf/drawing_reader.h"
#include "dxf/dxf_document.h"
#include "tests/app/message_boxes.h"
#include "tests/app/window_test_support.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

using korvala::Drawing;
using korvala::PreviewView;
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
    korvala::WriteDxfDocument("00.txt", "01.dxf", nameHeight, elevationHeight, radius);
    return std::make_shared<const Drawing>(korvala::ReadDrawing("01.dxf"));
}

std::shared_ptr<const Drawing> drawingOf(const ScratchCurrentDirectory& dir, double textHeight = 0.98,
                                         double radius = 0.5)
{
    return drawingOf(dir, textHeight, textHeight, radius);
}

QImage rendered(const PreviewView& view)
{
    QImage image(view.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    view.render(painter, view.size());
    return image;
}

// Pixels of a colour (red, blue or green above the others) in a rectangle.
int countColoured(const QImage& image, QRect area, char colour)
{
    int count = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int r = c.red(), g = c.green(), b = c.blue();
            if ((colour == 'r' && r > g + 60 && r > b + 60) || (colour == 'b' && b > r + 60 && b > g + 30)
                || (colour == 'g' && g > r + 40 && g > b + 20))
                ++count;
        }
    return count;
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

    void texts_vanish_below_a_few_pixels_and_markers_become_dots()
    {
        ScratchCurrentDirectory dir;
        PreviewView view(drawingOf(dir, 1.0, 0.5));
        view.resize(400, 300);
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
        view.setView(QPointF(200, 100), scale);
        const QImage image = rendered(view);
        QCOMPARE(countColoured(image, image.rect(), 'b') > 0, names);
        QCOMPARE(countColoured(image, image.rect(), 'g') > 0, elevations);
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
