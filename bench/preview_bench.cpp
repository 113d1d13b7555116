// The preview over a drawing: reading it, the first fitted paint, and the
// repaints of panning and zooming, drawn off screen at the window's size.
// Reports the times and the peak memory beside the drawing's size.
//
//   preview_bench DRAWING [STEPS]   STEPS of pan and zoom each (default 20)
#include "app/preview_view.h"
#include "app/preview_window.h"
#include "dxf/drawing_reader.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double paintMilliseconds(const korvala::PreviewView& view, QImage& image)
{
    const auto start = Clock::now();
    QPainter painter(&image);
    view.render(painter, image.size());
    painter.end();
    return millisecondsSince(start);
}

struct Spread {
    double median, worst;
};

Spread spread(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: preview_bench DRAWING [STEPS]\n");
        return 2;
    }
    const int steps = argc > 2 ? std::atoi(argv[2]) : 20;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    // Open: read the drawing, build the window and its first fitted paint.
    const auto opening = Clock::now();
    auto drawing = std::make_shared<const korvala::Drawing>(korvala::ReadDrawing(argv[1]));
    const double readMs = millisecondsSince(opening);
    korvala::PreviewWindow window(QString::fromLocal8Bit(argv[1]), drawing);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    korvala::PreviewView& view = *window.view();
    view.fitAll();
    QImage image(view.size(), QImage::Format_RGB32);
    paintMilliseconds(view, image);
    const double openMs = millisecondsSince(opening);

    // Pans at the fitted view, then zoom steps about a point inside the
    // drawing from the fitted view to single points, and pans there.
    std::vector<double> pans, zooms, closePans;
    for (int i = 0; i < steps; ++i) {
        view.panBy(QPointF(i % 2 ? -37 : 41, i % 3 ? 23 : -29));
        pans.push_back(paintMilliseconds(view, image));
    }
    view.fitAll();
    const QPointF inside(view.width() * 0.37, view.height() * 0.61);
    const double factor = std::pow(1e4, 1.0 / steps);
    for (int i = 0; i < steps; ++i) {
        view.zoomAt(inside, factor);
        zooms.push_back(paintMilliseconds(view, image));
    }
    for (int i = 0; i < steps; ++i) {
        view.panBy(QPointF(i % 2 ? -37 : 41, 17));
        closePans.push_back(paintMilliseconds(view, image));
    }
    const Spread pan = spread(pans), zoom = spread(zooms), closePan = spread(closePans);
    const double fileMiB = std::filesystem::file_size(argv[1]) / (1024.0 * 1024.0);
    std::printf("points %zu  drawing %.1f MiB  view %dx%d\n", drawing->inserts.size(), fileMiB, view.width(),
                view.height());
    std::printf("read %.0f ms, open and first fitted paint %.0f ms\n", readMs, openMs);
    std::printf("repaint ms (median / worst): pan fitted %.1f / %.1f, zoom x%.2f steps to x10000 %.1f / %.1f, "
                "pan zoomed in %.1f / %.1f\n",
                pan.median, pan.worst, factor, zoom.median, zoom.worst, closePan.median, closePan.worst);
    std::printf("peak memory %.0f MiB (%.2f of the drawing)\n", peakRssMiB(), peakRssMiB() / fileMiB);
    return 0;
}
