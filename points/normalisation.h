#pragma once

#include "points/point_reading.h"
#include "points/working_file.h"
#include "textio/errors.h"
#include "textio/line_list.h"
#include "textio/text_record.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvala {

// "Invalid input" for a point line, carrying which point line of the source
// (1 for the first line after the header, blank lines not counted) it was, so
// a front end can name the line; 0 when the file was refused before any
// point was written.
class EPointInputError : public EInOutError {
public:
    explicit EPointInputError(std::int64_t pointNumber)
        : EInOutError(RunTimeCode::InvalidInput),
          pointNumber_(pointNumber)
    {
    }
    std::int64_t pointNumber() const noexcept { return pointNumber_; }

    // Every line of the file that is no point, as far as they were found,
    // UTF-8; each front end lists them in its own words.
    const std::vector<BadLine>& badLines() const noexcept { return badLines_; }
    void setBadLines(std::vector<BadLine> badLines) { badLines_ = std::move(badLines); }

private:
    std::int64_t pointNumber_;
    std::vector<BadLine> badLines_;
};

// A point as a reversed line "Z Y X name words..." gives it.
struct ReversedPoint {
    double x = 0;
    double y = 0;
    double z = 0;
    std::string name;  // in source word order, stripped, cut to the name field
};

// Reads Z, Y and X from the line itself (never from the next one) and the
// rest as the name, cut to the name field. A missing or invalid or
// non-finite coordinate throws EInOutError 106 ("Invalid input").
void parseReversedLine(std::string_view line, const NameField& field, ReversedPoint& point);

// Whether a point line reads as the normalisation reads it: its last three
// words are numbers (finite ones). `name` then gets what comes before them,
// stripped: the name before it is cut.
bool endsInThreeNumbers(std::string_view line, std::string_view* name = nullptr);
// As above, giving the numbers too: X, Y and Z.
bool endsInThreeNumbers(std::string_view line, std::string_view& name, double& x, double& y, double& z);
// Whether a word reads as a coordinate of such a line.
bool isCoordinateWord(std::string_view word);

// Why a line does not end in three numbers: the last of X, Y and Z, read
// from the end, whose word is no number; `word` is empty where the line has
// no word left for it.
struct NotThreeNumbers {
    ColumnRole role = ColumnRole::Ignored;
    std::string_view word;
};
NotThreeNumbers whyNotThreeNumbers(std::string_view line);

// The lines of a file read as ever that the list is made of: every line but
// the header (unless the first line is a point), those left out (ascending
// line indexes) and blank ones.
struct AsEverSource {
    const LineList& lines;
    bool firstLineIsPoint = false;
    const std::vector<BadLine>& leftOut;
};

// Now and then while the points are written: how many so far, of how many.
using PointProgress = std::function<void(std::int64_t done, std::int64_t total)>;

struct NormalisationResult {
    // The point lines (also where a point fails).
    std::int64_t count = 0;
    // Why the list stopped short, EPointInputError for a bad point line; the
    // list then holds the points before it.
    std::exception_ptr failure;
};

// Writes the working list of a file read as ever to `list`, in one walk over
// its lines: the count line, then a fixed-column line for each point, its
// name's words as the reversing passes always gave them. Failures after the
// count line end the list and are handed back.
NormalisationResult writeListAsEver(const AsEverSource& source, const NameField& field, TextRecord& list,
                                    const PointProgress& progress = {});

}  // namespace korvala
