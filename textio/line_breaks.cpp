/*
 * Both searches share one template, which compares 16 bytes at once where SSE2 is available and
 * goes byte by byte otherwise.
 */
#include "textio/line_breaks.h"

#include "textio/separators.h"

#include <bit>

namespace korvala {
namespace {

// The first of the bytes a, b, c in [p, end), or end; 16 bytes a step.
template <char A, char B, char C> const char* findFirstOf(const char* p, const char* end) noexcept
{
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8(A);
    const __m128i b = _mm_set1_epi8(B);
    const __m128i c = _mm_set1_epi8(C);
    // Full blocks only, so no load reads past end.
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, a), _mm_cmpeq_epi8(bytes, b)), _mm_cmpeq_epi8(bytes, c));
        // Bit i stands for byte i, so the lowest set bit is the first hit: mask 101000 gives p +
        // 3.
        if (const int found = _mm_movemask_epi8(hits))
            return p + std::countr_zero(static_cast<unsigned>(found));
        p += 16;
    }
#endif
    // Takes the last 0 to 15 bytes, or the whole range without SSE2.
    while (p != end && *p != A && *p != B && *p != C)
        ++p;
    return p;
}

}  // namespace

const char* findLineBreak(const char* p, const char* end) noexcept
{
    return findFirstOf<'\r', '\n', '\n'>(p, end);
}

const char* findLineEnd(const char* p, const char* end) noexcept
{
    return findFirstOf<'\r', '\n', EndOfInput>(p, end);
}

}  // namespace korvala
