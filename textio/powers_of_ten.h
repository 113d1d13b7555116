#pragma once

#include <array>
#include <cstdint>

// Tables the number writers and readers share; not for use outside textio.
namespace korvala::detail {

inline constexpr auto Pow10u64 = [] {
    std::array<std::uint64_t, 20> t{};
    std::uint64_t p = 1;
    for (auto& v : t) {
        v = p;
        p *= 10;
    }
    return t;
}();

// 10^0 .. 10^22, each an exact double.
inline constexpr auto ExactPow10 = [] {
    std::array<double, 23> t{};
    double p = 1;
    for (auto& v : t) {
        v = p;
        p *= 10;
    }
    return t;
}();

}  // namespace korvala::detail
