#pragma once

#include <array>
#include <string_view>

namespace korvala {

// The lines of the sample point file "TEST_Varlex.txt", in order.
inline constexpr std::array<std::string_view, 5> SampleLines = {
    "4",
    "    pp1111 116392.604   -3861.314 218.761",
    "  vrt_1234 117656.262   -3933.068 217.119",
    "ctpp_321 117954.046   -3081.364 217.107",
    "     123 117374.396   -3271.661 217.114",
};

}  // namespace korvala
