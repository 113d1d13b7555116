#include "points/point_reading.h"

#include "points/gsi.h"
#include "points/header_names.h"
#include "points/point_fields.h"
#include "points/reverse_words.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace korvala {

namespace {

// The columns the reading goes by: the format's, or a header's inside the
// file from that header on.
struct Columns {
    std::vector<ColumnRole> roles;
    std::size_t name = 0;
    std::size_t code = 0;
    // A blank-separated name may have several words, and so may a last
    // column of text: the words more than the columns are theirs.
    bool nameTakesWords = false;
    bool lastTakesWords = false;

    Columns(std::vector<ColumnRole> columns, bool whitespace)
        : roles(std::move(columns)),
          name(columnOf(roles, ColumnRole::Name)),
          code(columnOf(roles, ColumnRole::Code))
    {
        nameTakesWords = whitespace && name == 0 && roles.size() > 1;
        lastTakesWords = whitespace && roles.size() > 1
                         && (roles.back() == ColumnRole::Code || roles.back() == ColumnRole::Ignored);
    }
};

// A name or code as the list and the drawing take it: control bytes are
// blanks, as the old shape reads them (a byte 26 would end the list).
std::string fieldText(std::string_view field)
{
    std::string text(field);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return text;
}

// The coordinates of `fields` by `roles`; the column of the first that is no
// number, or the number of columns.
std::size_t readCoordinates(const std::vector<std::string_view>& fields, const std::vector<ColumnRole>& roles,
                            const PointFileFormat& format, PointRow& point)
{
    for (std::size_t k = 0; k < fields.size() && k < roles.size(); ++k) {
        const ColumnRole role = roles[k];
        if (!isCoordinateRole(role))
            continue;
        double& value = role == ColumnRole::Northing ? point.x : role == ColumnRole::Easting ? point.y : point.z;
        if (!readCoordinate(fields[k], format.decimalMark, allowsGrouping(format.separator), value))
            return k;
    }
    return roles.size();
}

// The words `from` to `to` as one field: the name as the program always
// joined its words (quoted where one holds a blank or a quote), text of
// the last column with single blanks.
std::string joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to, bool name)
{
    if (name)
        return JoinWords(std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(from),
                                                  words.begin() + static_cast<std::ptrdiff_t>(to)));
    std::string text;
    for (std::size_t k = from; k < to; ++k)
        text.append(k == from ? "" : " ").append(words[k]);
    return text;
}

// A blank-separated line of more words than columns, fitted to them: the
// words more go to the name, or to the last column of text, or some to
// each. `lastWords` words to the last column; the fields point into
// `words` or into `owned`.
void fitWords(const std::vector<std::string_view>& words, const Columns& columns, std::size_t lastWords,
              std::vector<std::string_view>& fields, std::string (&owned)[2])
{
    const std::size_t count = columns.roles.size();
    const std::size_t nameWords = columns.nameTakesWords ? words.size() - count + 1 - (lastWords - 1) : 1;
    fields.clear();
    std::size_t at = 0;
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t take = 1;
        if (k == 0 && columns.nameTakesWords)
            take = nameWords;
        if (k + 1 == count && columns.lastTakesWords)
            take = lastWords;
        // A name is joined as the program always joined it, one word too.
        if (take == 1 && k != columns.name) {
            fields.push_back(words[at]);
        } else {
            std::string& text = owned[k == columns.name ? 0 : 1];
            text = joined(words, at, at + take, k == columns.name);
            fields.push_back(text);
        }
        at += take;
    }
}

// A line naming the coordinates is a header where the next line with
// content has a field in every column it names a coordinate for: a damaged
// line that happens to name them does not take over the rest of the file.
bool reachesItsCoordinates(std::span<const std::string_view> after, FieldSeparator separator,
                           const std::vector<ColumnRole>& roles)
{
    std::size_t needed = 0;
    for (std::size_t k = 0; k < roles.size(); ++k)
        if (isCoordinateRole(roles[k]))
            needed = k + 1;
    for (const std::string_view line : after) {
        if (kindOfLine(line, separator) == LineKind::Content)
            return splitFields(line, separator).size() >= needed;
    }
    return true;
}

}  // namespace

PointFileReading readPointFile(std::span<const std::string_view> lines, const PointFileFormat& format,
                               std::span<const BadLine> unreadable)
{
    if (format.kind == PointFileKind::LeicaGsi)
        return readGsiFile(lines, unreadable);
    PointFileReading reading;
    auto next = unreadable.begin();
    // A quoted field of several lines: one record, named by its first line.
    const std::optional<JoinedRecords> records = joinQuotedRecords(lines, format.separator);
    if (records)
        lines = records->lines;
    auto continued = records ? records->continued.begin() : std::vector<std::size_t>::const_iterator();
    const bool whitespace = format.separator == FieldSeparator::Whitespace;
    Columns columns(format.columns, whitespace);
    reading.points.reserve(lines.size() > format.firstDataLine ? lines.size() - format.firstDataLine : 0);
    FieldSplitter splitter;
    std::vector<std::string_view> words;
    std::vector<std::string_view> fields;
    std::string owned[2];
    // Lines whose words part between the name and the last column in more
    // than one way: the point with the other parting.
    std::vector<std::pair<std::size_t, PointRow>> otherParting;
    bool namesOfWords = false;

    const std::size_t before = std::min(format.firstDataLine, lines.size());
    reading.header = headerLineOf(lines.subspan(0, before), 0, format);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (next != unreadable.end() && next->line == i) {
            reading.badLines.push_back(*next++);
            continue;
        }
        if (records && continued != records->continued.end() && *continued == i) {
            ++continued;
            ++reading.continuedLines;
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
        PointRow point{i, {}, 0, 0, 0, {}};
        BadLine bad{i, std::string(lines[i])};
        words = splitter.split(lines[i], format.separator);
        const std::size_t count = columns.roles.size();
        if (words.size() > count && (columns.nameTakesWords || columns.lastTakesWords)) {
            // Each parting of the words more between the name and the last
            // column, the name taking them all first, as the program always
            // read such lines.
            const std::size_t extra = words.size() - count;
            const std::size_t fewest = columns.nameTakesWords ? 0 : extra;
            const std::size_t most = columns.lastTakesWords ? extra : 0;
            std::vector<std::pair<std::size_t, PointRow>> read;  // words to the last column, the point
            for (std::size_t last = fewest; last <= most; ++last) {
                fitWords(words, columns, last + 1, fields, owned);
                PointRow candidate = point;
                if (readCoordinates(fields, columns.roles, format, candidate) != count)
                    continue;
                candidate.name = columns.name < count ? fieldText(fields[columns.name])
                                                      : std::to_string(reading.points.size() + 1);
                candidate.code = columns.code < count ? fieldText(fields[columns.code]) : std::string();
                read.emplace_back(last, std::move(candidate));
            }
            if (!read.empty()) {
                if (read.size() == 1)
                    namesOfWords = namesOfWords || (columns.nameTakesWords && read.front().first != extra);
                else
                    otherParting.emplace_back(reading.points.size(), std::move(read.back().second));
                reading.points.push_back(std::move(read.front().second));
                continue;
            }
            fitWords(words, columns, fewest + 1, fields, owned);
            const std::size_t failed = readCoordinates(fields, columns.roles, format, point);
            bad.fault = BadLine::Fault::NoNumber;
            bad.field = std::string(fields[failed]);
            bad.role = columns.roles[failed];
        } else {
            if (whitespace && words.size() == count)
                fitWords(words, columns, 1, fields, owned);
            else
                fields = words;
            // A row that ends before its last columns of text: they are empty.
            const bool short_ = fields.size() < count;
            while (fields.size() < count && !isCoordinateRole(columns.roles[fields.size()])
                   && columns.roles[fields.size()] != ColumnRole::Name)
                fields.push_back({});
            if (fields.size() == count) {
                const std::size_t noNumber = readCoordinates(fields, columns.roles, format, point);
                if (noNumber == count) {
                    if (columns.name < count)
                        point.name = fieldText(fields[columns.name]);
                    else
                        point.name = std::to_string(reading.points.size() + 1);
                    if (columns.code < count)
                        point.code = fieldText(fields[columns.code]);
                    if (short_)
                        reading.shortRows.push_back(i);
                    reading.points.push_back(std::move(point));
                    continue;
                }
                bad.fault = BadLine::Fault::NoNumber;
                bad.field = fields[noNumber];
                bad.role = columns.roles[noNumber];
            } else {
                bad.fault = BadLine::Fault::Fields;
                bad.fields = words.size();
                bad.expected = count;
            }
        }
        // A header inside the file (two sheets joined): the lines after it
        // are read by it.
        std::optional<std::vector<ColumnRole>> named = columnsOfHeader(splitFields(lines[i], format.separator));
        if (named && reachesItsCoordinates(lines.subspan(i + 1), format.separator, *named)) {
            reading.innerHeaders.push_back({i, *named});
            columns = Columns(std::move(*named), whitespace);
            continue;
        }
        reading.badLines.push_back(std::move(bad));
    }
    // Where a line's words part two ways, the file's other lines tell: names
    // of several words elsewhere keep the name whole, as always; else the
    // name is one word and the rest the last column's.
    if (!namesOfWords) {
        for (auto& [index, point] : otherParting) {
            reading.partedTwoWays.push_back(point.line);
            reading.points[index] = std::move(point);
        }
    } else {
        for (const auto& [index, point] : otherParting)
            reading.partedTwoWays.push_back(point.line);
    }
    return reading;
}

PointFileReading readPointFile(const std::vector<std::string>& lines, const PointFileFormat& format)
{
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    return readPointFile(views, format);
}

namespace {

// Text as a name is looked for in it: no quotes, runs of blanks and
// control bytes one blank.
std::string traceable(std::string_view text)
{
    std::string out;
    bool gap = false;
    for (const char c : text) {
        if (c == '"')
            continue;
        if (static_cast<unsigned char>(c) <= ' ') {
            gap = !out.empty();
            continue;
        }
        if (gap)
            out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

}  // namespace

std::vector<std::size_t> untracedPoints(std::span<const std::string_view> lines, const PointFileFormat& format,
                                        const PointFileReading& reading)
{
    std::vector<std::size_t> untraced;
    if (format.kind == PointFileKind::LeicaGsi)
        return untraced;
    const std::optional<JoinedRecords> records = joinQuotedRecords(lines, format.separator);
    if (records)
        lines = records->lines;
    const bool named = columnOf(format.columns, ColumnRole::Name) < format.columns.size()
                       || std::any_of(reading.innerHeaders.begin(), reading.innerHeaders.end(),
                                      [](const InnerHeader& header) {
                                          return columnOf(header.columns, ColumnRole::Name) < header.columns.size();
                                      });
    FieldSplitter splitter;
    std::vector<double> numbers;
    auto header = reading.innerHeaders.begin();
    const std::vector<ColumnRole>* columns = &format.columns;
    for (const PointRow& point : reading.points) {
        for (; header != reading.innerHeaders.end() && header->line < point.line; ++header)
            columns = &header->columns;
        const std::string_view line = lines[point.line];
        bool found = !named || point.name.empty() || traceable(line).find(traceable(point.name)) != std::string::npos;
        if (found) {
            numbers.clear();
            for (const std::string_view field : splitter.split(line, format.separator)) {
                double value;
                numbers.push_back(
                    readCoordinate(field, format.decimalMark, allowsGrouping(format.separator), value) ? value : NAN);
            }
            // Each number in a field of its own, in the order the columns
            // give: X, Y and Z are not taken one for another. A number the
            // line holds twice (a name of digits) tells no order.
            const auto at = [&](double value) {
                return static_cast<std::size_t>(std::find(numbers.begin(), numbers.end(), value) - numbers.begin());
            };
            const auto once = [&](double value) { return std::count(numbers.begin(), numbers.end(), value) == 1; };
            const std::size_t x = at(point.x), y = at(point.y), z = at(point.z);
            found = x < numbers.size() && y < numbers.size() && z < numbers.size();
            const auto before = [&](ColumnRole a, ColumnRole b) {
                return columnOf(*columns, a) < columnOf(*columns, b);
            };
            if (found && once(point.x) && once(point.y) && once(point.z))
                found = (x < y) == before(ColumnRole::Northing, ColumnRole::Easting)
                        && (y < z) == before(ColumnRole::Easting, ColumnRole::Elevation)
                        && (x < z) == before(ColumnRole::Northing, ColumnRole::Elevation);
        }
        if (!found)
            untraced.push_back(point.line);
    }
    return untraced;
}

std::optional<std::vector<ColumnRole>> headerDisagreement(std::span<const std::string_view> lines,
                                                          const PointFileFormat& format,
                                                          const PointFileReading& reading)
{
    if (format.kind == PointFileKind::LeicaGsi || !reading.header)
        return std::nullopt;
    const std::optional<std::vector<ColumnRole>> named =
        columnsOfHeader(splitFields(lines[*reading.header], format.separator));
    if (!named || named->size() != format.columns.size())
        return std::nullopt;
    for (const ColumnRole role : {ColumnRole::Northing, ColumnRole::Easting, ColumnRole::Elevation})
        if (columnOf(*named, role) != columnOf(format.columns, role))
            return named;
    return std::nullopt;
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
