#pragma once

#include "codes/code_table.h"
#include "points/format_detection.h"
#include "points/point_reading.h"

#include <string>

namespace korvala {

// Why a line is no point, and why no format fits, in English: as the
// console and the error messages say it.
std::string englishReason(const BadLine& line);
std::string englishProblem(const DetectionProblem& problem);
// Why a line of a code table cannot be read.
std::string codeTableReason(const CodeTableProblem& problem);

}  // namespace korvala
