#include "tests/support/matchers.h"
#include "textio/errors.h"
#include "textio/fixed_text.h"
#include "textio/number_format.h"
#include "textio/number_format_detail.h"
#include "textio/number_parse.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace korvala {
namespace {

constexpr std::uint64_t Pow10(int n)
{
    return n == 0 ? 1 : 10 * Pow10(n - 1);
}

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct FormatCase {
    double value;
    int width;
    int decimals;
    std::string text;
};

void expectFormats(const std::vector<FormatCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hexfloat << c.value << " w " << c.width << " d " << c.decimals);
        EXPECT_EQ(formatNumber(c.value, c.width, c.decimals), c.text);
    }
}

TEST(number_text_test, writes_in_fixed_notation_rounded_padded_and_never_cut)
{
    expectFormats({
        {116392.604, 12, 3, "  116392.604"},
        {-3861.314, 11, 3, "  -3861.314"},
        {218.761, 8, 3, " 218.761"},
        {0.98, 5, 2, " 0.98"},
        {123456.789, 5, 3, "123456.789"},
        {0.125, 0, 2, "0.13"},
        {2.5, 0, 0, "3"},
        {-2.5, 0, 0, "-3"},
        {1.005, 0, 2, "1.01"},
        {217.105, 5, 2, "217.11"},
        {217.125, 5, 2, "217.13"},
        {0.0045, 0, 3, "0.005"},
        {0.00049999, 0, 3, "0.000"},
        {99.9996, 8, 3, " 100.000"},
        {-0.0001, 0, 3, "-0.000"},
        {-0.0, 0, 3, "-0.000"},
        {1e20, 0, 3, "100000000000000000000.000"},
        {123456789012345678.0, 0, 3, "123456789012345680.000"},
        {1e300, 12, 3, " 1.0000E+300"},
        {Nan, 12, 3, "         Nan"},
    });
}

TEST(number_text_test, rounds_the_exact_value_to_seventeen_digits_with_ties_to_even)
{
    expectFormats({
        // 2^50 + 0.25 and + 0.75 are exact with 18 digits ending in 5.
        {1125899906842624.25, 0, 2, "1125899906842624.20"},
        {1125899906842624.75, 0, 2, "1125899906842624.80"},
        {10000000000000.0625, 0, 4, "10000000000000.0620"},
        {10000000000000.1875, 0, 4, "10000000000000.1880"},
        // Nothing beyond the seventeenth digit survives.
        {0.1, 0, 20, "0.10000000000000001000"},
        {1.0 / 3.0, 0, 20, "0.33333333333333331000"},
        {0.0, 0, 0, "0"},
        {0.0, 0, 2, "0.00"},
        {5e-324, 0, 3, "0.000"},
        {-5e-324, 0, 3, "-0.000"},
    });
}

TEST(number_text_test, counts_a_dropped_four_followed_by_nines_as_a_half)
{
    expectFormats({
        // 17 digits 10049999999999997: kept by the rule.
        {1.0049999999999997, 0, 2, "1.01"},
        // ...99979: the next to last digit 7 stops the rule.
        {1.004999999999998, 0, 2, "1.00"},
        {0.49999999999999994, 0, 0, "1"},
        {-0.49999999999999994, 0, 0, "-1"},
        {0.4, 0, 0, "0"},
        // 17 digits 57035302600054990: the value lies above them, so the
        // final zero counts and the 4 is followed by 9, 9 and a final 0.
        {570353.0260005499, 0, 7, "570353.0260006"},
        {570353.0260005499, 0, 8, "570353.02600055"},
    });
}

TEST(number_text_test, pads_to_the_width_and_never_cuts)
{
    expectFormats({
        {1.5, 6, 1, "   1.5"},
        {1.5, 3, 1, "1.5"},
        {1.5, 2, 1, "1.5"},
        {1.5, 0, 1, "1.5"},
        {1.5, -4, 1, "1.5"},
        {-1.5, 5, 1, " -1.5"},
        {-1.5, 40, 1, std::string(36, ' ') + "-1.5"},
        {Inf, 6, 3, "  +Inf"},
        {-Inf, 0, 3, "-Inf"},
        {Nan, 0, 0, "Nan"},
        {7.0, 3, -2, "  7"},
    });
}

TEST(number_text_test, counts_more_than_216_decimals_as_216)
{
    const std::string text = formatNumber(0.5, 0, 300);
    EXPECT_EQ(text, formatNumber(0.5, 0, 216));
    EXPECT_EQ(text, "0.5" + std::string(215, '0'));
}

TEST(number_text_test, switches_to_scientific_form_beyond_255_bytes)
{
    // 2^833 has 251 digits: with ".000" exactly 255 bytes, still fixed; the
    // sign makes it one too many.
    EXPECT_EQ(formatNumber(std::ldexp(1.0, 833), 0, 3), "57277807836949922" + std::string(234, '0') + ".000");
    expectFormats({
        {-std::ldexp(1.0, 833), 0, 3, "-5.7E+250"},
        {std::ldexp(1.0, 834), 0, 3, " 1.1E+251"},
        {-1e300, 12, 3, "-1.0000E+300"},
        {1e300, 24, 3, " 1.0000000000000001E+300"},
        {1e300, 30, 3, "       1.0000000000000001E+300"},
        {9.99996e300, 12, 3, " 1.0000E+301"},
        {1.5e300, 12, 3, " 1.5000E+300"},
        {Inf, 12, 3, "        +Inf"},
        {-1.7976931348623157e308, 0, 0, "-1.8E+308"},
        // 216 decimals leave room for 38 digits before the point.
        {1125899906842624e22, 0, 216, "1125899906842624" + std::string(22, '0') + "." + std::string(216, '0')},
        {18014398509481984e22, 0, 216, " 1.8E+038"},
    });
}

TEST(number_text_test, appends_the_same_text_to_what_is_there)
{
    std::string out = "X=";
    appendNumber(out, 116392.604, 12, 3);
    appendNumber(out, -0.0, 7, 3);
    EXPECT_EQ(out, "X=  116392.604 -0.000");
}

TEST(number_text_test, seventeen_digit_text_reads_back_as_the_same_double)
{
    // With 216 decimals every one of the 17 digits of a value between 1e-199
    // and 1e37 is written, and 17 correctly rounded digits identify the double.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        double value = std::bit_cast<double>(random());
        if (!std::isfinite(value) || value == 0 || std::fabs(value) < 1e-199 || std::fabs(value) >= 1e37)
            continue;
        const std::string text = formatNumber(value, 0, 216);
        SCOPED_TRACE(text);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(parseNumber(text)), std::bit_cast<std::uint64_t>(value));
    }
}

TEST(number_text_test, text_of_few_digits_survives_reading_and_writing_again)
{
    // A fixed text of at most 15 significant digits read back lies within
    // about one unit of the 16th digit, which rounding to the same decimals
    // takes back to the text.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> mantissa(-999'999'999'999'999, 999'999'999'999'999);
    std::uniform_int_distribution<int> decimals(0, 6);
    std::uniform_int_distribution<int> scale(0, 15);
    for (int i = 0; i < 50000; ++i) {
        const int d = decimals(random);
        const double value = static_cast<double>(mantissa(random)) / std::pow(10.0, scale(random));
        const std::string text = formatNumber(value, 0, d);
        int significant = 0;
        for (char c : text)
            significant += c >= '0' && c <= '9' && (significant > 0 || c != '0');
        if (significant > 15)
            continue;
        SCOPED_TRACE(text);
        ASSERT_EQ(formatNumber(parseNumber(text), 0, d), text);
    }
}

// Values with up to three decimals take a shortcut past the 17 digits; it
// must give the very text of the two-step rounding, above all near the
// edges: halves, a dropped 4 followed by nines, carries, the largest values
// it takes and the smallest.
TEST(number_text_test, short_fixed_texts_match_the_two_step_rounding_exactly)
{
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<int> decimals(0, 3);
    std::uniform_int_distribution<int> width(0, 14);
    std::uniform_int_distribution<int> power(-8, 16);
    std::uniform_int_distribution<int> nudge(-3, 3);
    std::uniform_int_distribution<std::int64_t> integer(-9'999'999'999'999, 9'999'999'999'999);
    const auto check = [&](double value) {
        const int d = decimals(random);
        const int w = width(random);
        ASSERT_EQ(formatNumber(value, w, d), detail::formatNumberByDigits(value, w, d))
            << std::hexfloat << value << " width " << w << " decimals " << d;
    };
    const auto ulps = [&](double value) {
        for (int k = nudge(random); k > 0; --k)
            value = std::nextafter(value, HUGE_VAL);
        for (int k = nudge(random); k < 0; ++k)
            value = std::nextafter(value, -HUGE_VAL);
        return value;
    };
    for (int i = 0; i < 1'000'000; ++i) {
        // Survey coordinates and any scale, typed with a few decimals.
        const double typed = static_cast<double>(integer(random)) / std::pow(10.0, decimals(random) + 1);
        check(typed);
        check(typed * std::pow(10.0, power(random)));
        // Seven-digit coordinates with three decimals, and values below 1
        // (no digit before the point but the 0), either sign.
        check(static_cast<double>(integer(random) % 10'000'000'000) / 1000.0);
        check(static_cast<double>(integer(random) % 2000) / std::pow(10.0, decimals(random) + 1));
        // The largest scaled values, 16 digits, whose text and point take
        // more than one word.
        check(ulps(static_cast<double>(1'000'000'000'000'000 + random() % 8'000'000'000'000'000)
                   / std::pow(10.0, decimals(random))));
        // Halves and their neighbours at each number of decimals.
        check(ulps((static_cast<double>(integer(random) % 100'000'000) + 0.5) / std::pow(10.0, decimals(random))));
        // A 4 followed by nines and an 8 or 9 at the end, at varying lengths.
        const std::string tail = "4" + std::string(1 + random() % 12, '9') + (random() % 2 ? "8" : "9");
        const std::string text =
            std::to_string(integer(random) % 1'000'000) + "." + tail.substr(0, 1 + random() % tail.size());
        check(ulps(parseNumber(text) / std::pow(10.0, decimals(random))));
        // Any bits, most of them in the shortcut's range and just beyond.
        const auto bits = random();
        const auto exponent = static_cast<std::uint64_t>(1023 - 130 + (bits >> 11) % 200);
        check(std::bit_cast<double>((bits & 0x800F'FFFF'FFFF'FFFFULL) | exponent << 52));
    }
    // Around 2^53 / 10^d, where the shortcut ends.
    for (int d = 0; d <= 3; ++d) {
        double value = std::ldexp(1.0, 53) / std::pow(10.0, d);
        for (int k = 0; k < 2000; ++k, value = std::nextafter(value, 0.0))
            check(ulps(value));
    }
    for (const double value :
         {0.0, -0.0, 5e-324, -5e-324, 0.0005, 0.00049999999999999999, 1.0005, 0.9995, -0.0004, 999.9995, 1e15 + 0.5})
        check(value);
}

// The writers put numbers straight into their buffers: the very text of
// formatNumber, and nothing beyond the room they keep for it.
TEST(number_text_test, puts_the_formatted_text_into_a_buffer_within_its_room)
{
    std::mt19937_64 random(31);
    std::uniform_int_distribution<std::int64_t> millimetres(-9'999'999'999, 9'999'999'999);
    const double values[] = {0.0,   -0.0,    0.0005, -0.0004, 1.005, 116392.604, -37.5, 1e15 + 0.5, 9007199254740993.0,
                             1e300, -1e-300, Nan,    Inf,     -Inf};
    const int widths[] = {-3, 0, 1, 5, 11, 12, 31, 32, 33, 40, 255, 256, 300};
    const auto check = [](double value, int width, int decimals) {
        const std::size_t room = static_cast<std::size_t>(std::max(width, 0) + NumberTextRoom);
        std::vector<char> buffer(room + 64, '#');
        char* end = putNumber(buffer.data(), value, width, decimals);
        const std::string text = formatNumber(value, width, decimals);
        ASSERT_EQ(std::string(buffer.data(), end), text)
            << std::hexfloat << value << " width " << width << " decimals " << decimals;
        ASSERT_EQ(std::count(buffer.begin() + static_cast<std::ptrdiff_t>(room), buffer.end(), '#'), 64)
            << "wrote beyond its room: " << text;
    };
    for (int d = 0; d <= 5; ++d) {
        for (int w : widths) {
            for (double v : values)
                check(v, w, d);
            for (int i = 0; i < 2000; ++i)
                check(static_cast<double>(millimetres(random)) / 1000.0, w, d);
        }
    }
}

// Fixed texts with three decimals (as parseShortDecimalPrefix calls them),
// of 1 to 15 digits, either sign, and the edges of the sums and roundings
// below.
std::vector<std::string> fixedTexts(int count)
{
    // clang-format off
    std::vector<std::string> texts = {"0.000", "-0.000", "0.001", "-0.001", "-0.800", "0.800", "0.300", "-0.300", "-0.799",
                                      "-0.801", "0.299", "0.301", "999999999999.999", "-999999999999.999",
                                      "116392.604", "-6861.314", "-0.004", "-0.005", "0.005", "0.995",
                                      "-0.995", "2.675", "1.005", "-1.005", "0.125", "999.994", "999.996"};
    // clang-format on
    std::mt19937_64 random(53);
    std::uniform_int_distribution<int> wholeDigits(1, 12);
    for (int i = 0; i < count; ++i) {
        const std::uint64_t digits = random() % Pow10(wholeDigits(random) + 3);
        const std::string text = std::to_string(digits / 1000) + "." + std::to_string(1000 + digits % 1000).substr(1);
        texts.push_back(random() % 2 ? "-" + text : text);
    }
    return texts;
}

// A fixed text with three decimals and an offset in thousandths are added
// exactly; written, that sum is the text of the sum of the two doubles: the
// double sum lies too near it to round elsewhere.
TEST(number_text_test, sums_in_thousandths_write_as_the_sums_of_doubles)
{
    const auto check = [](const std::string& text, double offset, std::int64_t thousandths, int width) {
        char buffer[512];
        const std::int64_t sum = fixedTextThousandths(text) + thousandths;
        char* end = putDecimal(buffer, static_cast<std::uint64_t>(std::abs(sum)), sum < 0, 3, width);
        ASSERT_EQ(std::string(buffer, end), formatNumber(parseNumber(text) + offset, width, 3))
            << text << " + " << offset;
    };
    const std::vector<std::string> texts = fixedTexts(1'000'000);
    for (const std::string& text : texts) {
        bool fixed = false;
        double value;
        ASSERT_EQ(parseShortDecimalPrefix(text, &value, fixed), text.size());
        ASSERT_TRUE(fixed) << text;
        check(text, 0.8, 800, 11);
        check(text, -0.3, -300, 11);
        check(text, 0.0, 0, 12);
    }
    for (double offset : {0.001, 123.456, -1000000.5}) {
        for (std::size_t i = 0; i < 1000; ++i)
            check(texts[i], offset, std::llround(offset * 1000), 0);
    }
}

// Rounded to two decimals, a fixed text with three gives what its double
// gives, the last decimal deciding; a last 5 is left to the digits.
TEST(number_text_test, fixed_texts_round_to_hundredths_as_their_doubles)
{
    int ties = 0;
    for (const std::string& text : fixedTexts(1'000'000)) {
        std::uint64_t hundredths = 0;
        if (!fixedTextHundredths(text, hundredths)) {
            ASSERT_EQ(text.back(), '5');
            ++ties;
            continue;
        }
        char buffer[512];
        char* end = putDecimal(buffer, hundredths, text.front() == '-', 2, 5);
        ASSERT_EQ(std::string(buffer, end), formatNumber(parseNumber(text), 5, 2)) << text;
    }
    EXPECT_GT(ties, 0);
}

struct ParseCase {
    const char* text;
    double value;
};

TEST(number_text_test, reads_every_form_of_the_number_syntax)
{
    const std::vector<ParseCase> cases = {
        {"0", 0.0},
        {"116392.604", 116392.604},
        {"-3861.314", -3861.314},
        {"+2.5", 2.5},
        {"5.", 5.0},
        {".5", 0.5},
        {".", 0.0},
        {"-.", -0.0},
        {"-0", -0.0},
        {"E5", 0.0},
        {"1e+", 1.0},
        {"1e-", 1.0},
        {"1E3", 1000.0},
        {"1.5e-3", 0.0015},
        {"0000000000000000000000000012", 12.0},
        {"0.1", 0.1},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1e-320", 1e-320},
        {"1e309", Inf},
        {"-1e400", -Inf},
        {"1e99999999999999999999999999", Inf},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"2.4703282292062327e-324", 0.0},
        {"inf", Inf},
        {"-INF", -Inf},
        {"+iNf", Inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -1;
        EXPECT_TRUE(tryParseNumber(c.text, value));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.value));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(parseNumber(c.text)), std::bit_cast<std::uint64_t>(c.value));
    }
    for (const char* text : {"nan", "NaN", "-nAN"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(std::isnan(parseNumber(text)));
    }
}

TEST(number_text_test, refuses_texts_outside_the_number_syntax)
{
    for (const char* text :
         {"-",  "+",  "1e", "E",   "1e+5x", "Infinity", "infinity", "nan1", "12,5", "1.5abc", "1.2.3",
          "..", " 1", "1 ", "--1", "+-1",   "1e5.5",    "1e--5",    "0x10", "$10",  "1d5",    "1,0e3"}) {
        SCOPED_TRACE(text);
        double value = 42;
        EXPECT_FALSE(tryParseNumber(text, value));
        EXPECT_EQ(value, 42);
        EXPECT_THAT([&] { parseNumber(text); }, korvala::testing::ioError(106, "Invalid input"));
    }
}

// 2^-1075, half the smallest subnormal, written out in full (1075 decimals).
std::string halfOfSmallestSubnormal()
{
    std::vector<int> digits{1};  // 5^1075, least significant digit first
    for (int i = 0; i < 1075; ++i) {
        int carry = 0;
        for (int& d : digits) {
            const int v = d * 5 + carry;
            d = v % 10;
            carry = v / 10;
        }
        if (carry)
            digits.push_back(carry);
    }
    std::string text = "0." + std::string(1075 - digits.size(), '0');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        text += static_cast<char>('0' + *it);
    return text;
}

// Short decimals are read by a shortcut; an exponent "e0" sends the same
// text down the general path, which must give the very same double.
TEST(number_text_test, short_decimals_read_as_through_the_general_path)
{
    std::mt19937_64 random(11);
    const std::string alphabet = "0123456789";
    for (int i = 0; i < 300000; ++i) {
        std::string text = random() % 3 == 0 ? "-" : random() % 5 == 0 ? "+" : "";
        const std::size_t digits = 1 + random() % 17;
        const std::size_t point = random() % (digits + 2);
        for (std::size_t k = 0; k < digits; ++k) {
            if (k == point)
                text += '.';
            text += k < 2 && random() % 3 == 0 ? '0' : alphabet[random() % 10];
        }
        if (point == digits)
            text += '.';
        SCOPED_TRACE(text);
        double shortcut = 0;
        double general = 0;
        ASSERT_TRUE(tryParseNumber(text, shortcut));
        ASSERT_TRUE(tryParseNumber(text + "e0", general));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(shortcut), std::bit_cast<std::uint64_t>(general));
    }
}

// Reading from a buffer, a short decimal is read eight bytes at a time with
// the bytes behind it in view; it must end where the general path ends it
// and give its very double. And when it is called its own fixed text with
// three decimals, it is.
TEST(number_text_test, short_decimals_in_a_buffer_read_as_through_the_general_path)
{
    std::mt19937_64 random(12);
    const std::string alphabet = "0123456789";
    // What may follow a number text: separators, bytes of no number, and
    // bytes from 0xFA up, which carry when 6 is added to them.
    const std::string behind = std::string(" \r\t\x1a", 4) + std::string("ex,-\xfa\xff\x80", 7);
    for (int i = 0; i < 2'000'000; ++i) {
        std::string text = random() % 3 == 0 ? "-" : random() % 7 == 0 ? "+" : "";
        const std::size_t whole = random() % 4 == 0 ? random() % 18 : 1 + random() % 7;
        for (std::size_t k = 0; k < whole; ++k)
            text += k == 0 && random() % 5 == 0 ? '0' : alphabet[random() % 10];
        if (random() % 8 != 0) {
            text += '.';
            const std::size_t decimals = random() % 4 == 0 ? random() % 18 : 3;
            for (std::size_t k = 0; k < decimals; ++k)
                text += alphabet[random() % 10];
        }
        if (text.empty())
            text = ".";  // no digit, and no number begins behind it
        std::size_t digits = 0;
        for (char c : text)
            digits += c >= '0' && c <= '9';
        std::string bytes = text + behind[random() % behind.size()];
        while (bytes.size() < text.size() + 20)
            bytes += static_cast<char>(random() % 256);
        SCOPED_TRACE(text);

        double value = 0;
        bool fixed = false;
        const std::size_t read = parseShortDecimalPrefix(bytes, &value, fixed);
        if (digits == 0 || digits > 15) {
            ASSERT_EQ(read, 0u);
            continue;
        }
        ASSERT_EQ(read, text.size());
        double general = 0;
        ASSERT_TRUE(tryParseNumber(text + "e0", general));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(general));
        ASSERT_EQ(fixed, formatNumber(value, 0, 3) == text);
        // Without the value, the same length and the same verdict.
        bool fixedWithoutValue = !fixed;
        ASSERT_EQ(parseShortDecimalPrefix(bytes, nullptr, fixedWithoutValue), read);
        ASSERT_EQ(fixedWithoutValue, fixed);
    }
}

TEST(number_text_test, rounds_a_long_mantissa_by_every_digit)
{
    // An exact tie rounds to even (zero); any non-zero digit after it, even
    // hundreds of digits later, rounds up to the smallest subnormal.
    const std::string half = halfOfSmallestSubnormal();
    EXPECT_EQ(parseNumber(half), 0.0);
    EXPECT_EQ(parseNumber(half + std::string(300, '0') + "1"), 5e-324);
    EXPECT_EQ(parseNumber(half + std::string(300, '0')), 0.0);
    EXPECT_EQ(parseNumber("1" + std::string(299, '0')), 1e299);
}

struct IntegerCase {
    const char* text;
    std::int64_t value;
};

TEST(number_text_test, reads_every_form_of_the_integer_syntax)
{
    const std::vector<IntegerCase> cases = {
        {"0", 0},
        {"7", 7},
        {"-42", -42},
        {"+42", 42},
        {"007", 7},
        {"$ff", 255},
        {"$FF", 255},
        {"x1A", 26},
        {"X1a", 26},
        {"0x10", 16},
        {"0X10", 16},
        {"-$10", -16},
        {"%101", 5},
        {"&17", 15},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"$7FFFFFFFFFFFFFFF", std::numeric_limits<std::int64_t>::max()},
        {"-$8000000000000000", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t value = -1;
        EXPECT_TRUE(tryParseInteger(c.text, value));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(parseInteger(c.text), c.value);
    }
}

TEST(number_text_test, refuses_texts_outside_the_integer_syntax)
{
    // clang-format off
    for (const char* text : {"", "+", "-", "1.0", "1.", "5a", "1e3", "$", "0x", "x", "%", "&", "%102",
                             "&8", "$g", "9223372036854775808", "-9223372036854775809",
                             "$8000000000000000", "99999999999999999999", "1 ", " 1", "--1",
                             "12,5", "inf"}) {
        // clang-format on
        SCOPED_TRACE(text);
        std::int64_t value = 42;
        EXPECT_FALSE(tryParseInteger(text, value));
        EXPECT_EQ(value, 42);
        EXPECT_THAT([&] { parseInteger(text); }, korvala::testing::ioError(106, "Invalid input"));
    }
}

}  // namespace
}  // namespace korvala
