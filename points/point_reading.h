#pragma once

#include "points/line_fates.h"
#include "points/name_census.h"
#include "points/point_format.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvala {

// Every line by `format`: points, and every line that is no point with why.
// Points without a name column are named 1, 2, 3, ... in file order.
// `unreadable` are lines that are no text of the file (NotInEncoding,
// Damaged), ascending: bad lines whatever the format.
PointFileReading readPointFile(std::span<const std::string_view> lines, const PointFileFormat& format,
                               std::span<const BadLine> unreadable = {});
PointFileReading readPointFile(const std::vector<std::string>& lines, const PointFileFormat& format);

// The reading checked against the file, as no reading should fail it: the
// lines of points whose name is not in their line's text, or one of whose
// numbers is the number of no field of it.
std::vector<std::size_t> untracedPoints(std::span<const std::string_view> lines, const PointFileFormat& format,
                                        const PointFileReading& reading);

// Where the header before the points names the coordinates in other
// columns than `format` reads them: the columns it names.
std::optional<std::vector<ColumnRole>> headerDisagreement(std::span<const std::string_view> lines,
                                                          const PointFileFormat& format,
                                                          const PointFileReading& reading);

// The names the points of a reading share, each with its lines, as the file
// has them. The commands judge names as the list's field holds them instead.
std::vector<DuplicateName> duplicateNamesOf(const std::vector<PointRow>& points);

}  // namespace korvala
