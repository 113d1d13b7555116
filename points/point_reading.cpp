#include "points/point_reading.h"

#include "points/format_detection.h"
#include "points/gsi.h"
#include "points/point_fields.h"
#include "points/reverse_words.h"

#include <algorithm>

namespace korvala {

PointFileReading readPointFile(std::span<const std::string_view> lines, const PointFileFormat& format,
                               std::span<const BadLine> unreadable)
{
    if (format.kind == PointFileKind::LeicaGsi)
        return readGsiFile(lines, unreadable);
    PointFileReading reading;
    auto next = unreadable.begin();
    const bool grouping = allowsGrouping(format.separator);
    const std::size_t nameColumn = columnOf(format.columns, ColumnRole::Name);
    const std::size_t codeColumn = columnOf(format.columns, ColumnRole::Code);
    const bool whitespace = format.separator == FieldSeparator::Whitespace;
    reading.points.reserve(lines.size() > format.firstDataLine ? lines.size() - format.firstDataLine : 0);
    FieldSplitter splitter;
    std::vector<std::string_view> fields;
    std::string joinedName;

    const std::size_t before = std::min(format.firstDataLine, lines.size());
    reading.header = headerLineOf(lines.subspan(0, before), 0, format);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (next != unreadable.end() && next->line == i) {
            reading.badLines.push_back(*next++);
            continue;
        }
        switch (kindOfLine(lines[i], format.separator)) {
        case LineKind::Blank: ++reading.blankLines; continue;
        case LineKind::Comment: ++reading.commentLines; continue;
        case LineKind::Content: break;
        }
        if (i < before) {
            // A "sep=" line says how the file is read: no preamble.
            if (i == 0 && isSeparatorLine(lines[0]))
                ++reading.commentLines;
            else if (i != reading.header)
                reading.preamble.push_back(i);
            continue;
        }
        fields = splitter.split(lines[i], format.separator);
        // Blanks separate, yet a name may have several words: those before
        // the other columns are the name's. A name is joined as the program
        // always joined it, quoted where it holds a blank or a quote.
        if (whitespace && nameColumn < fields.size()) {
            std::size_t words = 1;
            if (nameColumn == 0 && fields.size() > format.columns.size())
                words += fields.size() - format.columns.size();
            const auto from = fields.begin() + static_cast<std::ptrdiff_t>(nameColumn);
            const auto to = from + static_cast<std::ptrdiff_t>(words);
            joinedName = JoinWords(std::vector<std::string>(from, to));
            fields.erase(from + 1, to);
            fields[nameColumn] = joinedName;
        }
        if (fields.size() != format.columns.size()) {
            BadLine bad{i, std::string(lines[i])};
            bad.fault = BadLine::Fault::Fields;
            bad.fields = fields.size();
            bad.expected = format.columns.size();
            reading.badLines.push_back(std::move(bad));
            continue;
        }
        PointRow point{i, {}, 0, 0, 0, {}};
        std::size_t noNumber = fields.size();
        for (std::size_t k = 0; k < fields.size() && noNumber == fields.size(); ++k) {
            const ColumnRole role = format.columns[k];
            if (!isCoordinateRole(role))
                continue;
            double& value = role == ColumnRole::Northing ? point.x : role == ColumnRole::Easting ? point.y : point.z;
            if (!readCoordinate(fields[k], format.decimalMark, grouping, value))
                noNumber = k;
        }
        if (noNumber != fields.size()) {
            BadLine bad{i, std::string(lines[i])};
            bad.fault = BadLine::Fault::NoNumber;
            bad.field = fields[noNumber];
            bad.role = format.columns[noNumber];
            reading.badLines.push_back(std::move(bad));
            continue;
        }
        if (nameColumn < fields.size())
            point.name.assign(fields[nameColumn]);
        else
            point.name = std::to_string(reading.points.size() + 1);
        if (codeColumn < fields.size())
            point.code.assign(fields[codeColumn]);
        reading.points.push_back(std::move(point));
    }
    return reading;
}

PointFileReading readPointFile(const std::vector<std::string>& lines, const PointFileFormat& format)
{
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    return readPointFile(views, format);
}

std::vector<DuplicateName> duplicateNamesOf(const std::vector<PointRow>& points)
{
    NameCensus census;
    census.reserve(points.size());
    for (const PointRow& point : points)
        census.add(point.name, point.line);
    return census.duplicates();
}

}  // namespace korvala
