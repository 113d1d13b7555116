/*
 * Reads a code table from text with a header row and turns its rows into codes and markers that
 * are looked up by key. loadCodeTable gathers the file's bytes, readCodeTable decodes them, and
 * TableReader goes through the lines: the first with content is the header, and the later ones
 * become codes or markers by their line column. Problems go on the caller's list while the reading
 * goes on; loadCodeTable alone turns them into an exception. Lookups expect keys in the form
 * codeKey gives.
 */
#include "codes/code_table.h"

#include "codes/layer_names.h"
#include "points/header_names.h"
#include "points/point_fields.h"
#include "textio/text_record.h"
#include "textio/windows1251.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace korvala {
namespace {

// The values index columns_ and ColumnEnglish, so a new column needs its place in ColumnEnglish
// and a larger ColumnCount.
enum class Column { Code, Layer, Colour, Symbol, Line, Description };
constexpr std::size_t ColumnCount = 6;

struct Named {
    std::string_view name;
    Column column;
};
// Lower case, as lowerCase gives it.
constexpr Named ColumnNames[] = {
    {"code", Column::Code},
    {"код", Column::Code},
    {"layer", Column::Layer},
    {"слой", Column::Layer},
    {"colour", Column::Colour},
    {"color", Column::Colour},
    {"цвет", Column::Colour},
    {"symbol", Column::Symbol},
    {"знак", Column::Symbol},
    {"символ", Column::Symbol},
    {"line", Column::Line},
    {"линия", Column::Line},
    {"description", Column::Description},
    {"описание", Column::Description},
};
constexpr std::string_view ColumnEnglish[ColumnCount] = {"code", "layer", "colour", "symbol", "line", "description"};

struct SymbolName {
    std::string_view name;
    CodeSymbol symbol;
};
// Compared with the lower-cased cell, so a name with a capital here would never match.
constexpr SymbolName SymbolNames[] = {
    {"circle", CodeSymbol::Circle},     {"круг", CodeSymbol::Circle},          {"cross", CodeSymbol::Cross},
    {"крест", CodeSymbol::Cross},       {"square", CodeSymbol::Square},        {"квадрат", CodeSymbol::Square},
    {"triangle", CodeSymbol::Triangle}, {"треугольник", CodeSymbol::Triangle},
};

// A code row's line kind, or a marker row's marker.
struct LineWord {
    std::string_view name;
    // Each word sets either line or marker; readRow tells a marker row from a code row by which
    // one is there.
    std::optional<CodeLine> line;
    std::optional<LineMarker> marker;
};
constexpr LineWord LineWords[] = {
    {"point", CodeLine::Point, {}},
    {"точка", CodeLine::Point, {}},
    {"line", CodeLine::Line, {}},
    {"линия", CodeLine::Line, {}},
    {"area", CodeLine::Area, {}},
    {"контур", CodeLine::Area, {}},
    {"площадь", CodeLine::Area, {}},
    {"begin", {}, LineMarker::Begin},
    {"начало", {}, LineMarker::Begin},
    {"end", {}, LineMarker::End},
    {"конец", {}, LineMarker::End},
    {"close", {}, LineMarker::Close},
    {"замкнуть", {}, LineMarker::Close},
    {"continue", {}, LineMarker::Continue},
    {"продолжить", {}, LineMarker::Continue},
};

// C is none of them: Civil 3D reads it as continue, Trimble as close.
constexpr std::pair<std::string_view, LineMarker> DefaultMarkers[] = {
    {"b", LineMarker::Begin}, {"begin", LineMarker::Begin}, {"st", LineMarker::Begin},  {"e", LineMarker::End},
    {"end", LineMarker::End}, {"cl", LineMarker::Close},    {"cls", LineMarker::Close}, {"close", LineMarker::Close},
};

// The text as UTF-8, by the rule of the point files.
std::string textOf(std::string_view bytes)
{
    constexpr std::string_view Mark = "\xEF\xBB\xBF";
    // The mark settles the encoding and is cut off, or it would stick to the first column's name
    // and make that column unknown.
    if (bytes.substr(0, Mark.size()) == Mark)
        return std::string(bytes.substr(Mark.size()));
    PointTextEncoding encoding;
    encoding.add(bytes);
    return encoding.isUtf8() ? std::string(bytes) : windows1251ToUtf8(bytes);
}

// Calls visit with each line and its 1-based number. Empty lines count too, so the numbers in
// problems match the file's own lines; a line end at the very end of the text opens no further
// line.
template <typename Visit> void forEachTextLine(std::string_view text, Visit visit)
{
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        visit(++number, text.substr(0, end));
        std::size_t next = end;
        if (next < text.size())
            next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        text.remove_prefix(next);
    }
}

// The header alone decides for the whole table. A semicolon wins over a tab and a tab over a
// comma, so a header with both semicolons and commas is split at the semicolons; one with none of
// them is read as a single column.
FieldSeparator separatorOf(std::string_view header)
{
    if (header.find(';') != std::string_view::npos)
        return FieldSeparator::Semicolon;
    if (header.find('\t') != std::string_view::npos)
        return FieldSeparator::Tab;
    return FieldSeparator::Comma;
}

std::optional<int> colourOf(std::string_view text)
{
    int colour = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), colour);
    // The number must fill the text: 7 passes, while 7a stops early, +7 does not parse, and 0 and
    // 256 are out of range.
    if (error != std::errc{} || end != text.data() + text.size() || colour < 1 || colour > 255)
        return std::nullopt;
    return colour;
}

class TableReader {
public:
    explicit TableReader(std::vector<CodeTableProblem>& problems) : problems_(problems) {}

    void read(std::string_view text)
    {
        forEachTextLine(text, [&](std::size_t number, std::string_view line) {
            const std::string_view content = trimmedBlanks(line);
            // Comments and blank lines are passed over before the header as well as after it; a
            // row whose first character is # is therefore never a code.
            if (content.empty() || content.front() == '#')
                return;
            // separator_ doubles as the sign that the header has been met. A faulty header sets it
            // too, so no later line is taken for a header.
            if (!separator_)
                readHeader(number, content);
            else
                readRow(number, line);
        });
        if (!separator_)
            problem(0, CodeTableProblem::Kind::NoHeader, {});
    }

    CodeTable table;

private:
    // Returns the new entry so that the caller can add otherLine or the field counts. The
    // reference holds only until the next problem is added, which may move the list.
    CodeTableProblem& problem(std::size_t line, CodeTableProblem::Kind kind, std::string text)
    {
        CodeTableProblem& found = problems_.emplace_back();
        found.line = line;
        found.kind = kind;
        found.text = std::move(text);
        return found;
    }

    void readHeader(std::size_t number, std::string_view line)
    {
        separator_ = separatorOf(line);
        const std::vector<std::string> cells = splitFields(line, *separator_);
        // Counts unknown and repeated columns too, as each row has to fill them as well.
        width_ = cells.size();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::string name = lowerCase(cells[i]);
            const auto named = std::find_if(std::begin(ColumnNames), std::end(ColumnNames),
                                            [&](const Named& n) { return n.name == name; });
            if (named == std::end(ColumnNames)) {
                problem(number, CodeTableProblem::Kind::UnknownColumn, cells[i]);
                continue;
            }
            // The first column of a meaning keeps its place; color after colour is reported as a
            // repeat, since both mean Colour.
            std::optional<std::size_t>& at = columns_[static_cast<std::size_t>(named->column)];
            if (at)
                problem(number, CodeTableProblem::Kind::ColumnTwice, cells[i]);
            else
                at = i;
        }
        for (const Column required : {Column::Code, Column::Layer})
            if (!columns_[static_cast<std::size_t>(required)])
                problem(number, CodeTableProblem::Kind::MissingColumn,
                        std::string(ColumnEnglish[static_cast<std::size_t>(required)]));
        // Takes a problem on the list for one of the header's, so the list has to be empty when
        // the reading starts.
        headerGood_ = problems_.empty();
    }

    void readRow(std::size_t number, std::string_view line)
    {
        const std::vector<std::string> cells = splitFields(line, *separator_);
        // Checked before headerGood_, so wrong field counts are reported even under a faulty
        // header.
        if (cells.size() != width_) {
            CodeTableProblem& found = problem(number, CodeTableProblem::Kind::Fields, {});
            found.fields = cells.size();
            found.expected = width_;
            return;
        }
        // Rows are read by a header that names its columns.
        if (!headerGood_)
            return;
        // A column the header leaves out reads as empty, which gives the optional ones their
        // defaults. The views point into cells and live no longer than this row.
        const auto cell = [&](Column column) -> std::string_view {
            const std::optional<std::size_t>& at = columns_[static_cast<std::size_t>(column)];
            return at ? std::string_view(cells[*at]) : std::string_view();
        };
        const std::string code(cell(Column::Code));
        const std::string key = codeKey(code);
        if (key.empty()) {
            problem(number, CodeTableProblem::Kind::EmptyCode, {});
            return;
        }
        const std::string lineWord = lowerCase(cell(Column::Line));
        const LineWord* kind = nullptr;
        if (!lineWord.empty()) {
            const auto found = std::find_if(std::begin(LineWords), std::end(LineWords),
                                            [&](const LineWord& w) { return w.name == lineWord; });
            if (found == std::end(LineWords)) {
                problem(number, CodeTableProblem::Kind::UnknownLine, std::string(cell(Column::Line)));
                return;
            }
            kind = found;
        }
        if (kind && kind->marker) {
            readMarker(number, code, key, *kind->marker, cell);
            return;
        }
        CodeRow row;
        row.code = code;
        row.tableLine = number;
        row.line = kind ? *kind->line : CodeLine::Point;
        // Layer, colour and symbol are each checked before the row is given up, so one row can
        // report several problems.
        bool good = true;
        if (cell(Column::Layer).empty()) {
            problem(number, CodeTableProblem::Kind::EmptyLayer, code);
            good = false;
        }
        if (const std::string_view colour = cell(Column::Colour); !colour.empty()) {
            if (const std::optional<int> value = colourOf(colour)) {
                row.colour = *value;
            } else {
                problem(number, CodeTableProblem::Kind::BadColour, std::string(colour));
                good = false;
            }
        }
        if (const std::string symbol = lowerCase(cell(Column::Symbol)); !symbol.empty()) {
            const auto found = std::find_if(std::begin(SymbolNames), std::end(SymbolNames),
                                            [&](const SymbolName& s) { return s.name == symbol; });
            if (found != std::end(SymbolNames)) {
                row.symbol = found->symbol;
            } else {
                problem(number, CodeTableProblem::Kind::UnknownSymbol, std::string(cell(Column::Symbol)));
                good = false;
            }
        }
        // Looked up even when the row is already bad, so a repeated code is reported along with
        // its other faults.
        if (const auto other = codeLines_.find(key); other != codeLines_.end()) {
            problem(number, CodeTableProblem::Kind::CodeTwice, code).otherLine = other->second;
            return;
        }
        if (const auto other = markerLines_.find(key); other != markerLines_.end()) {
            problem(number, CodeTableProblem::Kind::MarkerIsCode, code).otherLine = other->second;
            return;
        }
        // A bad row still claims its code: a later row with the same code is then told of this
        // line, though the table never receives the code from here.
        codeLines_.emplace(key, number);
        if (!good)
            return;
        // Reached by good rows alone, so a bad row cannot set the colour that a layer's later rows
        // are measured against.
        row.layer = sharedLayer(number, legalLayerName(cell(Column::Layer)), row.colour);
        // addCode cannot refuse here, as codeLines_ has already turned away a repeated key.
        table.addCode(std::move(row));
    }

    template <typename Cell>
    void readMarker(std::size_t number, const std::string& word, const std::string& key, LineMarker marker,
                    const Cell& cell)
    {
        // A marker only steers a line, so a look given to it would have no effect; the row is
        // reported and its marker not added.
        if (!cell(Column::Layer).empty() || !cell(Column::Colour).empty() || !cell(Column::Symbol).empty()) {
            problem(number, CodeTableProblem::Kind::MarkerWithLook, word);
            return;
        }
        if (const auto other = codeLines_.find(key); other != codeLines_.end()) {
            problem(number, CodeTableProblem::Kind::MarkerIsCode, word).otherLine = other->second;
            return;
        }
        // A repeated marker word is no problem: this keeps the line where it first stood, while
        // addMarker lets the last meaning win.
        markerLines_.emplace(key, number);
        table.addMarker(key, marker);
    }

    // Codes of one layer share it, as the first spells it, where their
    // colours agree.
    std::string sharedLayer(std::size_t number, std::string layer, int colour)
    {
        const std::string key = lowerCase(layer);
        const auto [known, added] = layers_.try_emplace(key, Layer{layer, colour, number});
        if (added)
            return layer;
        // A row without a colour counts as 7 here, so it clashes with a layer first given another
        // colour.
        if (known->second.colour != colour)
            problem(number, CodeTableProblem::Kind::LayerColours, layer).otherLine = known->second.line;
        return known->second.name;
    }

    struct Layer {
        std::string name;
        int colour;
        std::size_t line;
    };

    std::vector<CodeTableProblem>& problems_;
    std::optional<FieldSeparator> separator_;
    std::size_t width_ = 0;
    bool headerGood_ = false;
    std::array<std::optional<std::size_t>, ColumnCount> columns_{};
    // Keys of the code rows and the marker rows met so far, with their lines. Each kind is checked
    // against the other, so a clash is found whichever row comes first.
    std::unordered_map<std::string, std::size_t> codeLines_;
    std::unordered_map<std::string, std::size_t> markerLines_;
    std::unordered_map<std::string, Layer> layers_;
};

}  // namespace

std::string codeKey(std::string_view utf8)
{
    std::string key;
    bool blank = false;
    for (const char c : trimmedBlanks(utf8)) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        // A blank is written only once a further character follows, which makes one of a whole
        // run: "EP   1" becomes "ep 1".
        if (blank)
            key += ' ';
        blank = false;
        key += c;
    }
    // Lowered as a whole, since a Cyrillic letter takes two bytes in UTF-8 and the loop copies
    // single bytes.
    return lowerCase(key);
}

CodeTable::CodeTable()
{
    // The default words are stored as they stand, so they have to be written in the form codeKey
    // gives.
    for (const auto& [word, marker] : DefaultMarkers)
        markers_.emplace(word, marker);
}

const CodeRow* CodeTable::codeOf(std::string_view key) const
{
    const auto found = byKey_.find(std::string(key));
    // The pointer leads into codes_, and adding a code may move the rows and leave it dangling.
    return found == byKey_.end() ? nullptr : &codes_[found->second];
}

std::optional<LineMarker> CodeTable::marker(std::string_view key) const
{
    const auto found = markers_.find(std::string(key));
    if (found == markers_.end())
        return std::nullopt;
    return found->second;
}

bool CodeTable::addCode(CodeRow row)
{
    // The map holds the row's index, which stays right when codes_ grows. A taken key leaves both
    // containers as they were.
    if (!byKey_.try_emplace(codeKey(row.code), codes_.size()).second)
        return false;
    codes_.push_back(std::move(row));
    return true;
}

void CodeTable::addMarker(std::string_view word, LineMarker marker)
{
    // Assigns instead of inserting, so a table's marker row can give a default word such as e
    // another meaning.
    markers_[codeKey(word)] = marker;
}

CodeTable readCodeTable(std::string_view bytes, std::vector<CodeTableProblem>& problems)
{
    TableReader reader(problems);
    // The decoded text is a temporary that lives until read returns; the reader keeps strings of
    // its own and no views into it.
    reader.read(textOf(bytes));
    return std::move(reader.table);
}

ECodeTableError::ECodeTableError(const std::string& fileName, std::vector<CodeTableProblem> problems)
    : Exception("Unable to read code table \"" + fileName + "\""),
      fileName_(fileName),
      problems_(std::move(problems))
{
}

CodeTable loadCodeTable(const std::string& fileName)
{
    TextRecord file(fileName);
    file.openForReading();
    std::string bytes;
    // An empty piece marks the end of the file, and consume moves on to the next piece; without it
    // the loop would see the same bytes again.
    for (std::string_view piece = file.buffered(); !piece.empty(); piece = file.buffered()) {
        bytes.append(piece);
        file.consume(piece.size());
    }
    file.close();
    std::vector<CodeTableProblem> problems;
    CodeTable table = readCodeTable(bytes, problems);
    // One problem is enough to refuse the table, so a caller never gets one with rows left out.
    if (!problems.empty())
        throw ECodeTableError(fileName, std::move(problems));
    return table;
}

}  // namespace korvala
