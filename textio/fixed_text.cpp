#include "textio/fixed_text.h"

namespace korvala {

std::int64_t fixedTextThousandths(std::string_view text)
{
    // [-] whole digits, the point, three decimals.
    const bool negative = text.front() == '-';
    const char* p = text.data() + (negative ? 1 : 0);
    const char* const point = text.data() + text.size() - 4;
    std::int64_t magnitude = 0;
    for (; p != point; ++p)
        magnitude = magnitude * 10 + (*p - '0');
    magnitude = magnitude * 1000 + (point[1] - '0') * 100 + (point[2] - '0') * 10 + (point[3] - '0');
    return negative ? -magnitude : magnitude;
}

// The double lies within 2^-53 * 10^14 (about 0.011) hundredths of the
// text's value, which takes a last decimal 0 to 3 down and 6 to 9 up in the
// first step of the rounding, and a 4 down in the second (no nines follow
// it, as the rule for a dropped 4 would want).
bool fixedTextHundredths(std::string_view text, std::uint64_t& magnitude)
{
    const std::int64_t thousandths = fixedTextThousandths(text);
    const auto whole = static_cast<std::uint64_t>(thousandths < 0 ? -thousandths : thousandths);
    const auto last = whole % 10;
    if (last == 5)
        return false;
    magnitude = whole / 10 + (last > 5 ? 1 : 0);
    return true;
}

}  // namespace korvala
