#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finding line breaks many bytes a step: the one scan behind the line list
// and the text records.
namespace korvala {

inline constexpr std::string_view CrLf = "\r\n";

// The first CR or LF in [p, end), or end.
const char* findLineBreak(const char* p, const char* end) noexcept;

// The first CR, LF or byte 26 in [p, end), or end: where a text record's
// line ends.
const char* findLineEnd(const char* p, const char* end) noexcept;

// The start of what follows the line break at `p`: CR LF is one break.
inline const char* pastLineBreak(const char* p, const char* end) noexcept
{
    return p + (p[0] == '\r' && end - p > 1 && p[1] == '\n' ? 2 : 1);
}

// Bytes looked at per step of the scans: one bit per byte in a word.
inline constexpr std::size_t ScanBlock = 64;

// Bit i set where byte i of the block is CR, or LF.
struct BlockBreaks {
    std::uint64_t cr;
    std::uint64_t lf;
};

[[gnu::always_inline]] inline BlockBreaks breaksOf(const char* block)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    BlockBreaks marks{0, 0};
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const auto shift = static_cast<unsigned>(16 * part);
        marks.cr |= std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)))) << shift;
        marks.lf |= std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << shift;
    }
    return marks;
#else
    BlockBreaks marks{0, 0};
    for (std::size_t i = 0; i < ScanBlock; ++i) {
        marks.cr |= std::uint64_t(block[i] == '\r') << i;
        marks.lf |= std::uint64_t(block[i] == '\n') << i;
    }
    return marks;
#endif
}

}  // namespace korvala
