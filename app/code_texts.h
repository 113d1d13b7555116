#pragma once

#include "codes/code_table.h"
#include "codes/code_warnings.h"

#include <QString>
#include <vector>

namespace korvala {

// Why a line of a code table cannot be read, in the window's words.
QString codeTableProblemText(const CodeTableProblem& problem);
// Every problem of a table, a line each: "строка 4: ...".
QString codeTableProblemsText(const std::vector<CodeTableProblem>& problems);

// What the user is told of a file's codes: unknown codes, words that steer
// nothing, lines too short to draw; each item of a list up to `listed`.
QString codeWarningsText(const CodeWarnings& codes, std::size_t listed);
// What the drawing would hold by the table: the codes found with their
// points, the points of unknown codes, the lines to draw.
QString codeSummaryText(const CodeWarnings& codes);

}  // namespace korvala
