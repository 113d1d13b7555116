#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The powers of ten the number writers and readers share; not for use
// outside textio.
namespace korvala::detail {

// 10^0 .. 10^(Count-1) in T, each exact where T can hold it exactly.
template <typename T, std::size_t Count>
inline constexpr auto PowersOfTen = [] {
    std::array<T, Count> table{};
    T power = 1;
    for (auto& entry : table) {
        entry = power;
        power *= 10;
    }
    return table;
}();

// 10^0 .. 10^19: every power a uint64 holds.
inline constexpr auto& Pow10u64 = PowersOfTen<std::uint64_t, 20>;
// 10^0 .. 10^22: every power a double holds exactly.
inline constexpr auto& ExactPow10 = PowersOfTen<double, 23>;

}  // namespace korvala::detail
