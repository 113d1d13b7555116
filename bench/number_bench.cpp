// Number writing and reading: about 12 million numbers pass through them for
// a drawing of a million points.
#include "textio/number_format.h"
#include "textio/number_parse.h"
#include "textio/text_record.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace korvala;

// Survey coordinates with three decimals, as the working files hold them.
std::vector<double> coordinates(std::size_t count)
{
    std::mt19937_64 random(42);
    std::uniform_int_distribution<long long> millimetres(-999'999'999, 999'999'999);
    std::vector<double> values(count);
    for (auto& v : values)
        v = static_cast<double>(millimetres(random)) / 1000.0;
    return values;
}

// Values of every magnitude and digit count.
std::vector<double> arbitrary(std::size_t count)
{
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-8, 12);
    std::vector<double> values(count);
    for (auto& v : values)
        v = mantissa(random) * std::pow(10.0, exponent(random));
    return values;
}

void appendNumberFor(benchmark::State& state, const std::vector<double>& values, int width, int decimals)
{
    std::string out;
    out.reserve(64 * 1024);
    std::size_t i = 0;
    for (auto _ : state) {
        if (out.size() > 60 * 1024)
            out.clear();
        appendNumber(out, values[i], width, decimals);
        i = (i + 1) % values.size();
    }
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(state.iterations());
}

void BM_appendNumber_coordinate(benchmark::State& state)
{
    static const auto values = coordinates(1 << 16);
    appendNumberFor(state, values, 12, 3);
}
BENCHMARK(BM_appendNumber_coordinate);

void BM_appendNumber_arbitrary(benchmark::State& state)
{
    static const auto values = arbitrary(1 << 16);
    appendNumberFor(state, values, 0, 6);
}
BENCHMARK(BM_appendNumber_arbitrary);

// Straight into a buffer, as the drawing writes its numbers.
void BM_putNumber_coordinate(benchmark::State& state)
{
    static const auto values = coordinates(1 << 16);
    std::vector<char> out(64 * 1024);
    char* p = out.data();
    std::size_t i = 0;
    for (auto _ : state) {
        if (p - out.data() > 60 * 1024)
            p = out.data();
        p = putNumber(p, values[i], 12, 3);
        i = (i + 1) % values.size();
    }
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_putNumber_coordinate);

void BM_parseNumber_coordinate(benchmark::State& state)
{
    static const auto texts = [] {
        std::vector<std::string> t;
        for (double v : coordinates(1 << 16))
            t.push_back(formatNumber(v, 0, 3));
        return t;
    }();
    std::size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        sum += parseNumber(texts[i]);
        i = (i + 1) % texts.size();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_parseNumber_coordinate);

// A working point file of a million points, read number by number: every
// iteration reads one point line (three numbers) the way the drawing does.
void BM_TextRecord_readNumber(benchmark::State& state)
{
    static char fileName[] = "/tmp/korvala-bench-XXXXXX";
    static const bool made = [] {
        ::close(::mkstemp(fileName));
        std::atexit([] { std::remove(fileName); });
        TextRecord w(fileName);
        w.createForWriting();
        // Northings and eastings of six digits, heights of three, so that
        // every number keeps a blank in front of it.
        std::mt19937_64 random(44);
        std::uniform_int_distribution<long long> plane(0, 999'999'999);
        std::uniform_int_distribution<long long> height(-99'999, 999'999);
        for (std::size_t p = 0; p < 1'000'000; ++p) {
            w.writeText("pt" + std::to_string(p), 8);
            w.writeNumber(static_cast<double>(plane(random)) / 1000.0, 11, 3);
            w.writeNumber(static_cast<double>(plane(random)) / 1000.0, 12, 3);
            w.writeNumber(static_cast<double>(height(random)) / 1000.0, 8, 3);
            w.endLine();
        }
        w.close();
        return true;
    }();
    benchmark::DoNotOptimize(made);
    TextRecord r(fileName);
    r.openForReading();
    double sum = 0;
    for (auto _ : state) {
        if (r.atEnd()) {
            state.PauseTiming();
            r.openForReading();
            state.ResumeTiming();
        }
        r.readField(8);
        sum += r.readNumber();
        sum += r.readNumber();
        sum += r.readNumber();
        r.skipLine();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 3);
    state.counters["ns_per_number"] = benchmark::Counter(static_cast<double>(state.iterations() * 3),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TextRecord_readNumber);

// Writing the same file: a point line of one text and three numbers.
void BM_TextRecord_writeNumber(benchmark::State& state)
{
    static const auto values = coordinates(3 << 16);
    TextRecord w("/dev/null");
    w.createForWriting();
    std::size_t i = 0;
    for (auto _ : state) {
        w.writeText("pt", 8);
        w.writeNumber(values[i], 11, 3);
        w.writeNumber(values[i + 1], 12, 3);
        w.writeNumber(values[i + 2], 8, 3);
        w.endLine();
        i = (i + 3) % values.size();
    }
    w.close();
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_TextRecord_writeNumber);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
