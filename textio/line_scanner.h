#pragma once

#include "textio/line_breaks.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The line list's loader's scan, kept apart from the list's other work; not
// for use outside textio.
namespace korvala {

// Finds the line breaks of freshly loaded text, 64 bytes a step: counts the
// lines, puts the start of every IndexStride-th one into `starts` and notes
// whether every break is CR LF. Text arrives in pieces and is scanned as it
// comes, always from the start of the buffer (which may move between calls).
template <std::size_t IndexStride> class LineBreakScanner {
public:
    explicit LineBreakScanner(std::vector<std::uint64_t>& starts) : starts_(starts) {}

    // Scans what arrived up to `end`, except its last block: a CR at the end
    // of a block needs the byte after it.
    void scan(const char* data, std::size_t end) { state_ = scanBlocks(state_, data, end, end, starts_); }

    struct Lines {
        std::size_t count = 0;
        bool crLfOnly = true;
    };

    // Scans the rest of the `used` bytes, and gives an unterminated last line
    // its CR LF (`used` grows by it). The buffer has room for ScanBlock bytes
    // past `used`.
    Lines finish(char* data, std::size_t& used)
    {
        // The last block runs into bytes that are no line break.
        const std::size_t end = used;
        std::memset(data + end, 0, ScanBlock);
        state_ = scanBlocks(state_, data, end + ScanBlock, end, starts_);
        // A CR as the very last byte has no LF after it.
        state_.irregular |= state_.crCarry;
        std::size_t lastLineStart = 0;
        if (state_.lastBreaks != 0) {
            const std::size_t lastBreak =
                state_.lastBlock + ScanBlock - 1 - static_cast<std::size_t>(std::countl_zero(state_.lastBreaks));
            lastLineStart = static_cast<std::size_t>(pastLineBreak(data + lastBreak, data + end) - data);
        }
        Lines lines{state_.count, state_.irregular == 0};
        if (lastLineStart != end) {
            std::memcpy(data + end, CrLf.data(), CrLf.size());
            used = end + CrLf.size();
            if (++lines.count % IndexStride == 0)
                starts_.push_back(used);
        }
        return lines;
    }

private:
    struct ScanState {
        std::size_t pos = 0;
        std::uint64_t crCarry = 0;
        // Marks breaks other than CR LF.
        std::uint64_t irregular = 0;
        std::size_t count = 0;
        std::size_t nextIndexed = IndexStride;
        // The last block with a break, and its breaks.
        std::size_t lastBlock = 0;
        std::uint64_t lastBreaks = 0;
    };

    static constexpr std::uint64_t LastBit = std::uint64_t{1} << (ScanBlock - 1);

    // The hardware count needs an instruction the x86-64 baseline lacks; the
    // library call that replaces it would cost more than the rest of a step.
    static std::size_t bitCount(std::uint64_t x)
    {
        x -= (x >> 1) & 0x5555555555555555ULL;
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return static_cast<std::size_t>((x * 0x0101010101010101ULL) >> 56);
    }

    // The blocks of data from s.pos on while more than a block remains
    // before `limit`, with the state in registers; the text ends at `end`.
    static ScanState scanBlocks(ScanState s, const char* data, std::size_t limit, std::size_t end,
                                std::vector<std::uint64_t>& starts)
    {
        for (; limit - s.pos > ScanBlock; s.pos += ScanBlock) {
            const BlockBreaks marks = breaksOf(data + s.pos);
            // An LF right after a CR belongs to it, in this block or across.
            const std::uint64_t afterCr = marks.cr << 1 | s.crCarry;
            const std::uint64_t loneLf = marks.lf & ~afterCr;
            // Breaks other than CR LF: a lone LF, a CR with no LF after it
            // (for the last byte of the block the next block decides).
            s.irregular |= loneLf | (marks.cr & ~(marks.lf >> 1) & ~LastBit) | (s.crCarry & ~marks.lf);
            s.crCarry = marks.cr >> (ScanBlock - 1);
            const std::uint64_t breaks = marks.cr | loneLf;
            const std::size_t before = s.count;
            s.count += bitCount(breaks);
            // A block holds at most 64 breaks, so it passes at most one
            // indexed line.
            if (s.count >= s.nextIndexed) [[unlikely]] {
                std::uint64_t rest = breaks;
                for (std::size_t skip = s.nextIndexed - before - 1; skip != 0; --skip)
                    rest &= rest - 1;
                const char* const at = data + s.pos + static_cast<std::size_t>(std::countr_zero(rest));
                starts.push_back(static_cast<std::uint64_t>(pastLineBreak(at, data + end) - data));
                s.nextIndexed += IndexStride;
            }
            s.lastBlock = breaks != 0 ? s.pos : s.lastBlock;
            s.lastBreaks = breaks != 0 ? breaks : s.lastBreaks;
        }
        return s;
    }

    std::vector<std::uint64_t>& starts_;
    ScanState state_;
};

}  // namespace korvala
