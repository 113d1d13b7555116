/*
 * Turns the faults found in point files, in format detection and in code tables into English
 * phrases. Each public function switches on the kind of fault and fills in the fields which that
 * kind uses; the small helpers give the same wording for lines, fields and coordinates throughout.
 * Nothing is kept between calls. The phrases have no full stop and mostly no place of their own,
 * because callers such as badLineTexts and ConsoleWindow::choosePointFormat set them into a longer
 * message.
 */
#include "console/english_reasons.h"

#include "points/gsi_words.h"
#include "textio/message_text.h"

namespace korvala {

namespace {

// X is the northing and Y the easting, as surveyors use the letters and not as a drawing's axes
// do. Swapping them would send the user to the wrong column. Roles that are no coordinate give an
// empty label.
const char* roleLabel(ColumnRole role)
{
    switch (role) {
    case ColumnRole::Northing: return "X";
    case ColumnRole::Easting: return "Y";
    case ColumnRole::Elevation: return "Z";
    default: return "";
    }
}

std::string lineText(std::size_t index)
{
    return "line " + std::to_string(index + 1);
}

std::string fieldsText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " field" : " fields");
}

std::string coordinateName(ColumnRole role)
{
    switch (role) {
    case ColumnRole::Northing: return "northing (X)";
    case ColumnRole::Easting: return "easting (Y)";
    case ColumnRole::Elevation: return "elevation";
    default: return "";
    }
}

}  // namespace

// The fault decides which other members of the line are read: field and role for a bad number,
// fields and expected for a wrong count, missing for GSI words.
std::string englishReason(const BadLine& line)
{
    switch (line.fault) {
    case BadLine::Fault::NotAsEver:
        // An ignored column has no label to print, so the general sentence at the end is used
        // instead.
        if (line.role == ColumnRole::Ignored)
            break;
        // An empty field is worded apart, as quoting it would show nothing. The field "12a" in the
        // easting column gives "12a" in quotes and "is no number (Y)".
        if (line.field.empty())
            return std::string(roleLabel(line.role)) + " missing";
        return inQuotes(line.field) + " is no number (" + roleLabel(line.role) + ")";
    case BadLine::Fault::Fields: return fieldsText(line.fields) + ", " + std::to_string(line.expected) + " expected";
    case BadLine::Fault::NoNumber:
        if (line.field.empty())
            return std::string(roleLabel(line.role)) + " is empty";
        return inQuotes(line.field) + " is no number (" + roleLabel(line.role) + ")";
    case BadLine::Fault::GsiWord: return inQuotes(line.field) + " is no GSI word";
    case BadLine::Fault::GsiMissing: {
        std::string words;
        // Joins the words as a list in a sentence: one stands alone, two are joined by "and",
        // three become "a, b and c". The test for the first comes before that for the last, so a
        // single word gets no "and".
        for (std::size_t i = 0; i < line.missing.size(); ++i)
            words += (i == 0 ? "" : i + 1 == line.missing.size() ? " and " : ", ")
                     + std::to_string(gsiWordOf(line.missing[i]));
        return (line.missing.size() == 1 ? "word " : "words ") + words + " missing";
    }
    case BadLine::Fault::GsiNotMeasured: return coordinateName(line.role) + " not measured (" + inQuotes(line.field) + ")";
    case BadLine::Fault::NotInEncoding:
        // Here the field holds the name of an encoding. For the two Unicode ones the line's bytes
        // failed to be such text; for others the line is UTF-8 in a file of that encoding.
        if (line.field == "UTF-8" || line.field == "UTF-16")
            return "not " + line.field + " text";
        return "UTF-8 text in a " + line.field + " file";
    case BadLine::Fault::Damaged:
        // The search is for a char: as the literal "\0" it would be an empty string, which is
        // found in every line. A line with both NUL and Ctrl-Z is reported for its NUL.
        if (line.text.find('\0') != std::string::npos)
            return "NUL bytes: the file is damaged here";
        if (line.text.find('\x1a') != std::string::npos)
            return "an end-of-file mark (Ctrl-Z) before the end: the file is damaged here";
        return "control bytes alone: the file is damaged here";
    }
    // Reached from a case that breaks out of the switch, such as a line whose fault lies with no
    // single coordinate.
    return "the line does not end in three numbers";
}

// Says why detection found no format. Kind::None gives an empty text, so the caller should ask
// only when there is a problem.
std::string englishProblem(const DetectionProblem& problem)
{
    using Kind = DetectionProblem::Kind;
    switch (problem.kind) {
    case Kind::None: break;
    case Kind::SeparatorLine: return "line 1 sets a separator this program does not read: " + quotedText(problem.text);
    case Kind::MixedMarks:
        return "decimal points and decimal commas are mixed: " + lineText(problem.line) + " has " + inQuotes(problem.text)
               + ", " + lineText(problem.otherLine) + " has " + inQuotes(problem.otherText);
    case Kind::NoElevation:
        return "the file has no elevation column: its points have two coordinates (" + lineText(problem.line) + ")";
    case Kind::HeaderOverText:
        return "the header names column " + std::to_string(problem.column + 1) + " " + roleLabel(problem.role)
               + ", but " + lineText(problem.line) + " has no number there";
    case Kind::ColumnsUnknown:
        return "the columns cannot be told from " + lineText(problem.line) + ": give their order";
    case Kind::NothingFits: {
        std::string text = "no line holds three numbers by any separator and decimal mark";
        // Without a number in any line there is no nearest reading to describe, and the separator
        // and mark are left out.
        if (problem.number == 0)
            return text + "; no line holds a number";
        text += "; nearest: separator " + std::string(separatorName(problem.separator)) + ", decimal "
                + (problem.mark == DecimalMark::Comma ? "comma" : "point") + ", where " + lineText(problem.line)
                + " holds " + std::to_string(problem.number) + (problem.number == 1 ? " number" : " numbers");
        // An empty text with column 0 means there is no field to name. An empty text with column 2
        // is an empty field and is reported as field 3.
        if (!problem.text.empty() || problem.column != 0)
            text += " and " + inQuotes(problem.text) + " (field " + std::to_string(problem.column + 1) + ") is no number";
        return text;
    }
    case Kind::NoGsi: return "the file holds no GSI lines";
    case Kind::GsiMixed:
        return lineText(problem.line) + " holds GSI words, " + lineText(problem.otherLine)
               + " does not: a file is GSI throughout or not at all";
    // The text is the unit as the file gives it and otherText the word it stands in. Feet are
    // named outright; another unit is quoted as found.
    case Kind::GsiUnit:
        return lineText(problem.line) + " gives a coordinate in "
               + (gsiUnitOf(problem.text).kind == GsiUnit::Kind::Feet ? std::string("feet") : "unit " + quotedText(problem.text))
               + ", which this program does not read: " + inQuotes(problem.otherText);
    }
    return {};
}

// Words the fault alone; the line it was found on is not part of the text and is left to the
// caller.
std::string codeTableReason(const CodeTableProblem& problem)
{
    using Kind = CodeTableProblem::Kind;
    // Printed as it is, without the 1 that lineText adds to an index. Used by the three kinds that
    // clash with an earlier line: a code given twice, a marker that is also a code, and a layer
    // with two colours.
    const std::string other = " (line " + std::to_string(problem.otherLine) + ")";
    switch (problem.kind) {
    case Kind::NoHeader: return "no header line: the table names no columns";
    case Kind::UnknownColumn:
        return "the header names no column " + inQuotes(problem.text)
               + "; the columns are code, layer, colour, symbol, line and description";
    case Kind::ColumnTwice: return "the header names " + inQuotes(problem.text) + " twice";
    case Kind::MissingColumn: return "the header has no column " + problem.text;
    case Kind::Fields: return fieldsText(problem.fields) + ", " + std::to_string(problem.expected) + " expected";
    case Kind::EmptyCode: return "no code";
    case Kind::EmptyLayer: return "code " + inQuotes(problem.text) + " has no layer";
    case Kind::BadColour: return "colour " + inQuotes(problem.text) + " is not 1 to 255";
    case Kind::UnknownSymbol:
        return "symbol " + inQuotes(problem.text) + " is none of circle, cross, square and triangle";
    case Kind::UnknownLine:
        return "line " + inQuotes(problem.text)
               + " is none of point, line, area, begin, end, close and continue";
    case Kind::CodeTwice: return "code " + inQuotes(problem.text) + " is given before" + other;
    case Kind::MarkerWithLook: return "marker " + inQuotes(problem.text) + " has a layer, colour or symbol";
    case Kind::MarkerIsCode: return inQuotes(problem.text) + " is a code and a marker" + other;
    case Kind::LayerColours: return "layer " + inQuotes(problem.text) + " has another colour" + other;
    }
    // A kind without a case gives an empty text, as in englishProblem.
    return {};
}

}  // namespace korvala
