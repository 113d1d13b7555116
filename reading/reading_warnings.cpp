/*
 * Derives warnings from a reading that is already made, without changing it. One entry point
 * judges how the text was decoded, one cuts names to the drawing's field and finds the duplicates
 * that result, and the main one compares lines, format, reading and detection. The helpers in the
 * unnamed namespace each return a warning or nothing, and the main function appends them in a
 * fixed order. Line numbers in a reading are used directly as indexes into `lines`, so both must
 * come from the same file.
 */
#include "reading/reading_warnings.h"

#include "points/name_census.h"
#include "points/point_fields.h"
#include "textio/separators.h"

#include <algorithm>

namespace korvala {

namespace {

// Sets the kind and the lines alone; lineCount stays 0, and the callers fill in text, columns or
// another reading where the kind needs them.
ReadingWarning warningOf(ReadingWarning::Kind kind, std::vector<std::size_t> lines)
{
    ReadingWarning warning;
    warning.kind = kind;
    warning.lines = std::move(lines);
    return warning;
}

// Columns nobody gave the roles of: no header named them, the user did not
// state them, and they stand as detection took them.
std::optional<ReadingWarning> columnsAssumed(const PointFileFormat& format, const PointFileReading& reading,
                                             const FormatDetection& detection)
{
    // The comparison with detection's own columns drops the warning once the format in use has
    // others, since those are no longer an assumption of detection.
    if (detection.columns != ColumnSource::Assumed || !detection.format || detection.format->columns != format.columns
        || reading.points.empty())
        return std::nullopt;
    // The first point's line stands as the example for the whole file.
    ReadingWarning warning = warningOf(ReadingWarning::Kind::ColumnsAssumed, {reading.points.front().line});
    warning.columns = format.columns;
    return warning;
}

// A column of text left unread while the points are numbered: it may well
// be their names.
std::optional<ReadingWarning> textColumnUnread(std::span<const std::string_view> lines, const PointFileFormat& format,
                                               const PointFileReading& reading)
{
    // columnOf gives the number of columns when no column has the role, so a smaller result means
    // the names are already taken from a column.
    if (columnOf(format.columns, ColumnRole::Name) < format.columns.size() || reading.points.empty())
        return std::nullopt;
    // The first point alone is judged; text that appears in an ignored column further down raises
    // nothing.
    const std::size_t line = reading.points.front().line;
    FieldSplitter splitter;
    const std::vector<std::string_view>& fields = splitter.split(lines[line], format.separator);
    // Both bounds are needed, as a row may hold fewer fields than the format has columns.
    for (std::size_t k = 0; k < format.columns.size() && k < fields.size(); ++k) {
        double value;
        // Passes over columns with a role, empty fields and numbers. With the first column ignored
        // and three coordinate columns after it, "A1;10;20;30" stops at k = 0, because "A1" is no
        // number, and column 0 is offered as the name.
        if (format.columns[k] != ColumnRole::Ignored || fields[k].empty()
            || readCoordinate(fields[k], format.decimalMark, allowsGrouping(format.separator), value))
            continue;
        ReadingWarning warning = warningOf(ReadingWarning::Kind::TextColumnUnread, {line});
        warning.column = k;
        warning.text = fields[k];
        // The header's cell describes the column better than a sample value, but a header too
        // short to reach the column leaves the sample in place.
        if (reading.header) {
            const std::vector<std::string> cells = splitFields(lines[*reading.header], format.separator);
            if (k < cells.size())
                warning.text = cells[k];
        }
        PointFileFormat named = format;
        named.columns[k] = ColumnRole::Name;
        warning.otherReading = std::move(named);
        return warning;
    }
    return std::nullopt;
}

// A column of ids taken for the names: it may be something else.
std::optional<ReadingWarning> nameAssumed(std::span<const std::string_view> lines, const PointFileFormat& format,
                                          const PointFileReading& reading, const FormatDetection& detection)
{
    // Equal columns also guarantee that the index detection gave is valid in this format, where it
    // is used to change a role below.
    if (!detection.nameAssumed || !detection.format || detection.format->columns != format.columns
        || reading.points.empty())
        return std::nullopt;
    const std::size_t column = *detection.nameAssumed;
    ReadingWarning warning = warningOf(ReadingWarning::Kind::NameAssumed, {reading.points.front().line});
    warning.column = column;
    if (reading.header) {
        const std::vector<std::string> cells = splitFields(lines[*reading.header], format.separator);
        if (column < cells.size())
            warning.text = cells[column];
    }
    // The alternative differs in this one role: with the column ignored, no names are taken from
    // it.
    PointFileFormat numbered = format;
    numbered.columns[column] = ColumnRole::Ignored;
    warning.otherReading = std::move(numbered);
    return warning;
}

}  // namespace

std::vector<ReadingWarning> textWarningsOf(const TextJudgement& text)
{
    std::vector<ReadingWarning> warnings;
    if (text.alsoReads) {
        // This reference is done with before the next emplace_back, which may move the elements.
        ReadingWarning& warning = warnings.emplace_back();
        warning.kind = ReadingWarning::Kind::CodePageUncertain;
        warning.text = codePageName(*text.alsoReads);
    }
    if (!text.unreadableLines.empty()) {
        ReadingWarning& warning =
            warnings.emplace_back(warningOf(ReadingWarning::Kind::UnreadableText, text.unreadableLines));
        // The list may hold just the first of the unreadable lines; the larger number keeps the
        // total from falling below what is listed.
        warning.lineCount = std::max(text.unreadableCount, text.unreadableLines.size());
        warning.text = textCodeName(text.code);
    }
    return warnings;
}

// Duplicates are counted on the cut names, so names that differ in the file can collide: at width
// 8, "STATION01A" and "STATION01B" both become "STATION0".
CutReading cutNamesOf(const std::vector<PointRow>& points, const NameField& field)
{
    // Names of a reading are UTF-8 whatever the list's encoding: one
    // character of it is one of Windows-1251.
    const NameField characters{field.width, true};
    CutReading found;
    found.cuts.width = field.width;
    NameCensus census;
    census.reserve(points.size());
    for (const PointRow& point : points) {
        const std::string_view name = stripSeparators(point.name);
        // Measured before the cut, so it tells how wide a field would hold every name whole.
        found.cuts.longest = std::max(found.cuts.longest, charactersOf(name, characters));
        // The name as the field holds it.
        const std::string_view cut =
            name.substr(0, bytesOfCharacters(name, static_cast<std::size_t>(field.width), characters));
        // The cut is a prefix of the name, so a different size is enough to show that something
        // was lost, and its size is all that need be stored.
        if (cut.size() != name.size())
            found.cuts.names.push_back({point.line, std::string(name), cut.size()});
        census.add(cut, point.line);
    }
    found.duplicateNames = census.duplicates();
    return found;
}

std::vector<ReadingWarning> warningsOfReading(std::span<const std::string_view> lines, const PointFileFormat& format,
                                              const PointFileReading& reading, const FormatDetection& detection,
                                              bool seen)
{
    std::vector<ReadingWarning> warnings;
    // `seen` silences the preamble and the column assumptions; the checks further down run
    // regardless.
    if (!reading.preamble.empty() && !seen) {
        ReadingWarning warning = warningOf(ReadingWarning::Kind::Preamble, reading.preamble);
        // Reading from the first of them is offered only where that reads
        // them as points: a title block is no points.
        PointFileFormat earlier = format;
        earlier.firstDataLine = reading.preamble.front();
        if (readPointFile(lines.first(std::min(lines.size(), format.firstDataLine)), earlier).badLines.empty())
            warning.otherReading = std::move(earlier);
        warnings.push_back(std::move(warning));
    }
    if (format.kind == PointFileKind::Delimited && !seen) {
        if (std::optional<ReadingWarning> warning = columnsAssumed(format, reading, detection))
            warnings.push_back(std::move(*warning));
        if (std::optional<ReadingWarning> warning = nameAssumed(lines, format, reading, detection))
            warnings.push_back(std::move(*warning));
        // Both warnings concern a missing name column, so the general one is given only when no
        // text column can be pointed out.
        if (std::optional<ReadingWarning> warning = textColumnUnread(lines, format, reading))
            warnings.push_back(std::move(*warning));
        else if (columnOf(format.columns, ColumnRole::Name) == format.columns.size() && !reading.points.empty())
            warnings.push_back(warningOf(ReadingWarning::Kind::PointsNumbered, {reading.points.front().line}));
    }
    if (std::optional<std::vector<ColumnRole>> named = headerDisagreement(lines, format, reading)) {
        ReadingWarning warning = warningOf(ReadingWarning::Kind::OrderAgainstHeader, {*reading.header});
        warning.text = lines[*reading.header];
        // Copied here because the same columns are moved into the offered format afterwards; the
        // order matters.
        warning.columns = *named;
        PointFileFormat byHeader = format;
        byHeader.columns = std::move(*named);
        warning.otherReading = std::move(byHeader);
        warnings.push_back(std::move(warning));
    }
    if (std::vector<std::size_t> untraced = untracedPoints(lines, format, reading); !untraced.empty())
        warnings.push_back(warningOf(ReadingWarning::Kind::Untraced, std::move(untraced)));
    // Each inner header gets a warning of its own, as its text and columns apply to the points
    // after it; the kinds below gather all their lines into one.
    for (const InnerHeader& header : reading.innerHeaders) {
        ReadingWarning warning = warningOf(ReadingWarning::Kind::InnerHeader, {header.line});
        warning.text = lines[header.line];
        warning.columns = header.columns;
        warnings.push_back(std::move(warning));
    }
    if (!reading.partedTwoWays.empty())
        warnings.push_back(warningOf(ReadingWarning::Kind::PartedTwoWays, reading.partedTwoWays));
    if (!reading.shortRows.empty())
        warnings.push_back(warningOf(ReadingWarning::Kind::ShortRows, reading.shortRows));
    // Looks at lines that gave points, so a quote in a header or a refused line is not reported
    // here.
    std::vector<std::size_t> quotes;
    for (const PointRow& point : reading.points)
        if (hasStrayQuote(lines[point.line], format.separator))
            quotes.push_back(point.line);
    if (!quotes.empty())
        warnings.push_back(warningOf(ReadingWarning::Kind::StrayQuotes, std::move(quotes)));
    std::vector<std::size_t> control;
    for (const PointRow& point : reading.points)
        if (hasControlBytes(lines[point.line]))
            control.push_back(point.line);
    if (!control.empty())
        warnings.push_back(warningOf(ReadingWarning::Kind::ControlBytes, std::move(control)));
    return warnings;
}

}  // namespace korvala
