#pragma once

#include <cstdint>
#include <string_view>

namespace korvala {

// The fixed text with three decimals: the form every coordinate of a working
// list has, and the one the drawing writes. Readers find such texts while
// they read, and writers then copy them or work on their digits instead of
// formatting their doubles again. Why that gives the same bytes:
//
// A decimal text of at most 15 digits reads to the double nearest to it, so
// the double lies within 2^-53 of the text's value, relative. With three
// decimals the value is below 10^12, the double within 2^-53 * 10^15 (about
// 0.11) thousandths of it, and formatting the double with three decimals
// rounds it back to the very text, provided the text is what formatting
// writes: no plus, no zero in front but the one before the point (a zero
// keeps its sign).

// Whether [sign] `whole` digits "." `decimals` digits, at most 15 digits in
// all, with `firstWhole` the first whole digit, is such a text.
constexpr bool isFixedText3(char sign, int whole, char firstWhole, int decimals)
{
    return decimals == 3 && sign != '+' && whole >= 1 && whole + decimals <= 15 && (whole == 1 || firstWhole != '0');
}

// The thousandths a fixed text with three decimals stands for.
std::int64_t fixedTextThousandths(std::string_view text);

// The magnitude in hundredths that such a text's double takes with two
// decimals; false when its last decimal is 5, a tie the digits decide.
bool fixedTextHundredths(std::string_view text, std::uint64_t& magnitude);

}  // namespace korvala
