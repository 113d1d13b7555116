#pragma once

#include "points/format_detection.h"
#include "points/point_reading.h"

#include <string>

namespace korvala {

// Why a line is no point, and why no format fits, in English: as the
// console and the error messages say it.
std::string englishReason(const BadLine& line);
std::string englishProblem(const DetectionProblem& problem);

}  // namespace korvala
