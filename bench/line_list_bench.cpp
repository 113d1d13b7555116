// Loads, shows and saves a drawing-sized file through the line list, for
// bench/line_list_bench.sh, which times it against cp of the same file.
//
//   line_list_bench generate <file> <points>   writes a drawing-like file
//   line_list_bench run <in> <out>             load, fetch lines, save
#include "textio/line_list.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never steps back, so a change of the system time cannot spoil a measurement.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The high-water mark of the whole process, which Linux gives in KiB; it never falls, so it covers
// everything run so far.
long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Gathers text and passes it to the file in blocks of a little over 1 MiB. The destructor writes
// what is left, so a Writer must be gone before its file is closed. It does not close the file
// itself.
class Writer {
public:
    explicit Writer(std::FILE* file) : file_(file) {}
    ~Writer() { std::fwrite(text_.data(), 1, text_.size(), file_); }

    void line(std::string_view text)
    {
        text_.append(text);
        text_.append("\r\n");
        if (text_.size() > (1 << 20)) {
            std::fwrite(text_.data(), 1, text_.size(), file_);
            text_.clear();
        }
    }
    // Fixed notation, right-aligned in `width`, as the drawing writes numbers.
    void number(double value, int decimals, std::size_t width)
    {
        char digits[64];
        // to_chars writes no terminating zero; the length comes from the returned end pointer.
        // -37.5 with 3 decimals becomes "-37.500", 7 characters, so a width of 12 puts 5 blanks
        // before it.
        const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
        const auto length = static_cast<std::size_t>(result.ptr - digits);
        // The lengths are unsigned, so the test keeps the difference from wrapping. A number wider
        // than its field is written in full.
        if (width > length)
            text_.append(width - length, ' ');
        text_.append(digits, length);
        // An empty line adds just the line end, and brings the number under the same flush check
        // as other text.
        line({});
    }

private:
    std::FILE* file_;
    std::string text_;
};

int generate(const char* fileName, long points)
{
    std::FILE* file = std::fopen(fileName, "wb");
    if (!file)
        return 1;
    {
        // The block around the Writer ends before fclose, so its destructor still finds the file
        // open.
        Writer out(file);
        // An odd count, so the run starts and ends with "0", and the first INSERT follows a "0"
        // like the later ones.
        for (int i = 0; i < 151; ++i)
            out.line(i % 2 == 0 ? "0" : "SECTION");
        // The points form rows of 1000, with x moving inside a row and y from row to row. Point
        // 2345 gets x = 6000431.25 and y = -32.5.
        const auto x = [](long i) { return 6000000.0 + (i % 1000) * 1.25; };
        const auto y = [](long i) { return -37.5 + (i / 1000) * 2.5; };
        for (long i = 0; i < points; ++i) {
            out.line("INSERT");
            for (const char* fixed : {"  8", "Points", "  2", "b503", "  10"})
                out.line(fixed);
            out.number(y(i), 3, 12);
            out.line("  20");
            out.number(x(i), 3, 11);
            // The closing "  0" belongs to what follows: the next INSERT, or the first TEXT after
            // the last point.
            for (const char* fixed : {"  30", "0", "  50", "7.02216063075412E-15", "  0"})
                out.line(fixed);
        }
        // A second and a third pass over the same points, one for each layer. A point takes 14
        // lines as an INSERT and 16 in each pass here, 46 together, so a million points make
        // 46,000,154 lines.
        for (const char* layer : {"PointsName", "PointsHeight"}) {
            for (long i = 0; i < points; ++i) {
                for (const char* fixed : {"TEXT", "  8", layer, "40", " 0.98", "50", "0", "10"})
                    out.line(fixed);
                out.number(y(i), 3, 12);
                out.line("20");
                out.number(x(i) + 0.8, 3, 11);
                for (const char* fixed : {"  30", "0.0", "1"})
                    out.line(fixed);
                out.line(" P" + std::to_string(i % 100000));
                out.line("  0");
            }
        }
        for (const char* fixed : {"ENDSEC", "0", "EOF"})
            out.line(fixed);
    }
    // fclose writes out what stdio still buffers, so its result counts towards the exit code.
    return std::fclose(file) == 0 ? 0 : 1;
}

int run(const char* in, const char* out)
{
    korvala::LineList list;
    auto start = Clock::now();
    list.loadFromFile(in);
    const double load = secondsSince(start);

    start = Clock::now();
    // Needs at least one line in the list. The view is printed at the very end, so the list must
    // stay unchanged until then.
    const std::string_view last = list.line(list.size() - 1);
    const double lastLine = secondsSince(start);

    // What a view shows: a screenful at a few places.
    start = Clock::now();
    // The sum is printed later, which gives the fetched lines a visible use, so the reads cannot
    // be optimised away.
    std::size_t shown = 0;
    // With fewer than 60 lines the last start wraps to a huge number, and the test against the
    // size skips that screen.
    for (std::size_t first : {std::size_t{0}, list.size() / 3, list.size() / 2, list.size() - 60})
        for (std::size_t i = first; i < first + 60 && i < list.size(); ++i)
            shown += list.line(i).size();
    const double screens = secondsSince(start);

    start = Clock::now();
    list.saveToFile(out);
    const double save = secondsSince(start);

    // As the commands do with the backup copy and the drawing: over a file
    // that is there already.
    start = Clock::now();
    list.saveToFile(out);
    const double saveOver = secondsSince(start);

    std::printf("lines %zu, longest %zu, last line \"%.*s\" (%zu bytes shown)\n", list.size(), list.longestLine(),
                static_cast<int>(last.size()), last.data(), shown);
    // The combined figure takes the first save, not the one over an existing file.
    std::printf("load %.3f s, last line %.1f us, 4 screens %.1f us, save %.3f s, load + save %.3f s, "
                "save over it %.3f s\n",
                load, lastLine * 1e6, screens * 1e6, save, load + save, saveOver);
    std::printf("peak RSS %ld KiB\n", peakRssKiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Without arguments the command is empty, matches neither name and leads to the usage text.
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "generate" && argc == 4)
        return generate(argv[2], std::atol(argv[3]));
    if (command == "run" && argc == 4)
        return run(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s generate <file> <points> | run <in> <out>\n", argv[0]);
    return 2;
}
