// The log area over a drawing-sized log: 46 million short lines loaded into
// the line list, shown in the view off screen, scrolled to the last line and
// painted, also in a proportional font. Reports the times and the memory;
// the view itself must add next to nothing to what the list holds.
//
//   log_view_bench [LINES] [FOLDER]   defaults: 46000000, the temporary folder
#include "app/log_view.h"
#include "textio/line_list.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The highest resident size the process has reached, turned from Linux's KiB into MiB.
long peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The resident size at this moment, which unlike the peak can fall, so differences between calls
// show what a step added. The second field of statm counts pages: 1000 pages of 4096 bytes give 3
// MiB, rounded down. Where it cannot be read the result is 0.
long rssMiB()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// DXF-like content: group codes and short values, CR LF.
void generate(const std::string& name, long lines)
{
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (!out) {
        std::perror(name.c_str());
        // Without the file there is nothing to load, so the whole run ends here.
        std::exit(1);
    }
    // Eight pairs of group code and value. The index below is taken modulo 16, so the two must
    // change together. The default of 46,000,000 lines is exactly 2,875,000 rounds.
    static const char* const cycle[] = {"  0", "INSERT",    "  8", "0",       "  2", "b503", " 10", "117954.046",
                                        " 20", "-3081.364", " 30", "217.107", "  0", "TEXT", " 40", "0.98"};
    std::string buffer;
    for (long i = 0; i < lines; ++i) {
        buffer += cycle[i % 16];
        buffer += "\r\n";
        // Writing in blocks of about 1 MiB keeps the generator's own memory small beside the list
        // that is measured later.
        if (buffer.size() > (1 << 20)) {
            std::fwrite(buffer.data(), 1, buffer.size(), out);
            buffer.clear();
        }
    }
    // The rest that never reached the block size.
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    std::fclose(out);
}

}  // namespace

int main(int argc, char* argv[])
{
    // Must come before QApplication is constructed, since that is when Qt picks its platform. A
    // value already set in the environment stays in force.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const long lines = argc > 1 ? std::atol(argv[1]) : 46'000'000;
    const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    // The process id keeps runs going on at the same time from sharing a file.
    const std::string name = (folder / ("log_view_bench_" + std::to_string(getpid()) + ".txt")).string();

    QApplication application(argc, argv);
    auto start = Clock::now();
    generate(name, lines);
    std::printf("generated %ld lines, %.0f MiB, in %.2f s\n", lines,
                static_cast<double>(std::filesystem::file_size(name)) / (1 << 20), secondsSince(start));

    // Taken once the application exists and the file is generated, so that neither is counted as
    // the list's memory.
    const long baseRss = rssMiB();
    korvala::LineList list;
    start = Clock::now();
    list.loadFromFile(name);
    const double loadSeconds = secondsSince(start);
    // The name is gone from here on, so the list must manage without opening the file again.
    std::filesystem::remove(name);
    const long listRss = rssMiB();

    korvala::LogView view;
    view.resize(404, 408);
    start = Clock::now();
    // The view is given a pointer to the list. The list is declared before the view and so
    // outlives it.
    view.setLines(&list);
    view.show();
    // grab() paints into a pixmap at once. No event loop runs here, so this is what brings the
    // painting inside the measured time.
    view.viewport()->grab();
    const double firstPaintSeconds = secondsSince(start);

    start = Clock::now();
    // The last row is size - 1, so the list must not be empty.
    view.ensureRowVisible(list.size() - 1);
    view.viewport()->grab();
    const double lastPaintSeconds = secondsSince(start);
    // Read before the jumps below move the view away from the end.
    const std::size_t firstShownAtEnd = view.firstVisibleRow();

    start = Clock::now();
    for (int i = 0; i < 100; ++i) {
        // Dividing before multiplying keeps the steps even: 46,000,000 lines give steps of 460,000
        // and a last position of 45,540,000, which fits an int. Below 100 lines the step is 0 and
        // the view stays at the top.
        view.verticalScrollBar()->setValue(static_cast<int>((list.size() / 100) * static_cast<std::size_t>(i)));
        view.viewport()->grab();
    }
    const double jumpSeconds = secondsSince(start) / 100;
    // Taken before the font changes, so the view's share covers only the first font.
    const long viewRss = rssMiB();

    QFont proportional = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A size in pixels does not depend on the screen's resolution, so runs on different displays
    // stay comparable.
    proportional.setPixelSize(11);
    view.setFont(proportional);
    start = Clock::now();
    for (int i = 0; i < 100; ++i) {
        view.verticalScrollBar()->setValue(static_cast<int>((list.size() / 100) * static_cast<std::size_t>(i)));
        view.viewport()->grab();
    }
    const double proportionalJumpSeconds = secondsSince(start) / 100;

    std::printf("lines in the list:        %zu (at the end, rows from %zu shown)\n", list.size(), firstShownAtEnd);
    std::printf("load:                     %.2f s\n", loadSeconds);
    std::printf("show and first paint:     %.1f ms\n", firstPaintSeconds * 1000);
    std::printf("scroll to end and paint:  %.1f ms\n", lastPaintSeconds * 1000);
    std::printf("jump and paint (mean):    %.2f ms\n", jumpSeconds * 1000);
    // QFontInfo names the family really used, which may differ from the one asked for.
    std::printf("  in %s (mean): %.2f ms\n", qPrintable(QFontInfo(proportional).family()),
                proportionalJumpSeconds * 1000);
    // The differences separate the list from the view; the peak covers the whole process,
    // generating included.
    std::printf("memory: list %ld MiB, view adds %ld MiB, peak RSS %ld MiB\n", listRss - baseRss, viewRss - listRss,
                peakRssMiB());
    return 0;
}
