/*
 * Turns what the table reader and the code checks found into Russian text for the window. Problems
 * of a table go one by one through a switch on their kind and are joined into numbered lines.
 * Warnings about a point file become up to three sections, each with a heading and a capped list,
 * while the summary gives the same data in one paragraph. Text that came from a file passes
 * through one quoting helper, so it is escaped and cut to message length before it meets the
 * wording.
 */
#include "app/code_texts.h"

#include "app/dialogs.h"
#include "dxf/drawing_format.h"

#include <QStringList>
#include <algorithm>

namespace korvala {

namespace {

QString quoted(const std::string& text)
{
    return QStringLiteral("«") + quotedFileText(text) + QStringLiteral("»");
}

// Starts with a space because it is appended to a finished sentence. The number is printed as it
// comes, with nothing added, like the line number of a problem.
QString otherLine(std::size_t line)
{
    return QStringLiteral(" (строка %1)").arg(line);
}

// "1 точка", "2 точки", "5 точек".
QString pointsText(std::size_t count)
{
    // Russian picks the noun form by the last digit, except that 11 to 14 take the plural whatever
    // they end in. So 21 gives "точка" and 22 "точки", but 11 and 112 (tens is 12) give "точек",
    // as do 5 and 20.
    const std::size_t tens = count % 100;
    const std::size_t ones = count % 10;
    const char* word = "точек";
    if (tens < 11 || tens > 14) {
        if (ones == 1)
            word = "точка";
        else if (ones >= 2 && ones <= 4)
            word = "точки";
    }
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(word));
}

// The reader names a missing column in English.
QString columnName(const std::string& english)
{
    static const std::pair<const char*, const char*> names[] = {
        {"code", "код"},    {"layer", "слой"}, {"colour", "цвет"},
        {"symbol", "знак"}, {"line", "линия"}, {"description", "описание"},
    };
    for (const auto& [name, russian] : names)
        if (english == name)
            return QString::fromUtf8(russian);
    // A name that is not in the table is shown as the reader gave it, so a new column still gets a
    // readable message before its translation is added here.
    return QString::fromStdString(english);
}

}  // namespace

QString codeTableProblemText(const CodeTableProblem& problem)
{
    using Kind = CodeTableProblem::Kind;
    // There is no default case: a kind added to the enum needs its own case here, or its problem
    // is shown as an empty text. Which fields of the problem are read depends on the kind: the
    // field counts only for Fields, otherLine only where two lines of the table clash.
    switch (problem.kind) {
    case Kind::NoHeader: return QStringLiteral("нет строки заголовка: таблица не называет столбцов");
    case Kind::UnknownColumn:
        return QStringLiteral("в заголовке неизвестный столбец %1; столбцы: код, слой, цвет, знак, линия, описание")
            .arg(quoted(problem.text));
    case Kind::ColumnTwice: return QStringLiteral("в заголовке дважды столбец %1").arg(quoted(problem.text));
    case Kind::MissingColumn: return QStringLiteral("в заголовке нет столбца «%1»").arg(columnName(problem.text));
    case Kind::Fields: return QStringLiteral("полей: %1, а должно быть %2").arg(problem.fields).arg(problem.expected);
    case Kind::EmptyCode: return QStringLiteral("нет кода");
    case Kind::EmptyLayer: return QStringLiteral("у кода %1 нет слоя").arg(quoted(problem.text));
    case Kind::BadColour: return QStringLiteral("цвет %1 — не число от 1 до 255").arg(quoted(problem.text));
    case Kind::UnknownSymbol:
        return QStringLiteral("знак %1 — не круг, крест, квадрат или треугольник").arg(quoted(problem.text));
    case Kind::UnknownLine:
        return QStringLiteral("линия %1 — не точка, линия, контур, начало, конец, замкнуть или продолжить")
            .arg(quoted(problem.text));
    case Kind::CodeTwice:
        return QStringLiteral("код %1 уже есть выше").arg(quoted(problem.text)) + otherLine(problem.otherLine);
    case Kind::MarkerWithLook: return QStringLiteral("у метки %1 есть слой, цвет или знак").arg(quoted(problem.text));
    case Kind::MarkerIsCode:
        return QStringLiteral("%1 — и код, и метка").arg(quoted(problem.text)) + otherLine(problem.otherLine);
    case Kind::LayerColours:
        return QStringLiteral("у слоя %1 другой цвет").arg(quoted(problem.text)) + otherLine(problem.otherLine);
    }
    return {};
}

QString codeTableProblemsText(const std::vector<CodeTableProblem>& problems)
{
    QStringList lines;
    for (const CodeTableProblem& problem : problems)
        lines.append(QStringLiteral("строка %1: %2").arg(problem.line).arg(codeTableProblemText(problem)));
    // Joined, not terminated: no line break follows the last problem, and no problems give an
    // empty string.
    return lines.join(QLatin1Char('\n'));
}

QString codeWarningsText(const CodeWarnings& codes, std::size_t listed)
{
    QStringList parts;
    // A heading, then the first `listed` items a line each, then how many
    // more; nothing for no items.
    const auto list = [&](const auto& items, const QString& heading, const auto& itemText) {
        // An empty list adds no part at all, so no heading stands alone and no blank gap is left
        // by the final join.
        if (items.empty())
            return;
        QStringList lines{heading};
        for (std::size_t i = 0; i < std::min(items.size(), listed); ++i)
            lines.append(itemText(items[i]));
        // With 5 items and a limit of 3, three lines are followed by "и ещё 2". With exactly 3
        // items nothing is added, and a limit of 0 leaves the heading and the full count.
        if (listed < items.size())
            lines.append(QStringLiteral("и ещё %1").arg(items.size() - listed));
        parts.append(lines.join(QLatin1Char('\n')));
    };
    list(codes.unknown,
         QStringLiteral("Кодов нет в таблице кодов, их точки остаются на слое %1:")
             .arg(QString::fromUtf8(drawing_format::PointLayer)),
         [](const CodeWarnings::Unknown& code) {
             // The texts go in through one arg call, which replaces its markers in a single pass.
             // In chained calls a code that itself contains "%2" would be taken for a marker.
             return QStringLiteral("%1 — %2, %3")
                 .arg(quoted(code.code), pointsText(code.count), linesText(code.lines, code.count));
         });
    list(codes.ignored,
         QStringLiteral("Слова после кода, которые ничего не меняют (пропущены): %1").arg(codes.ignored.size()),
         [](const CodeWarnings::Ignored& word) {
             // The number is filled in first, while the string holds only the template's own
             // markers; the file's words follow together. Line numbers are counted from zero here,
             // hence the added one.
             return QStringLiteral("строка %1: точка %2, код %3, слово %4")
                 .arg(word.line + 1)
                 .arg(quoted(word.name), quoted(word.code), quoted(word.word));
         });
    list(codes.shortLines,
         QStringLiteral("Линии, которые нельзя построить как задано: %1").arg(codes.shortLines.size()),
         [](const CodeWarnings::Short& line) {
             // Both wordings name the line by its first point, so each entry must hold at least
             // one line number and one name. Any kind other than OnePoint gets the text for a
             // closed line with two points.
             if (line.kind == ShortLine::Kind::OnePoint)
                 return QStringLiteral("строка %1: точка %2 — единственная в линии %3; линия не построена")
                     .arg(line.lines.front() + 1)
                     .arg(quoted(line.names.front()), quoted(line.code));
             return QStringLiteral("строка %1: в замкнутой линии %2 от точки %3 две точки; построена незамкнутой")
                 .arg(line.lines.front() + 1)
                 .arg(quoted(line.code), quoted(line.names.front()));
         });
    return parts.join(QStringLiteral("\n\n"));
}

QString codeSummaryText(const CodeWarnings& codes)
{
    QStringList found;
    for (const auto& [code, count] : codes.found)
        found.append(QStringLiteral("%1 %2").arg(quoted(code)).arg(count));
    // Sums points, not codes: two unknown codes with 3 and 2 points are reported as two names and
    // "5 точек".
    std::size_t unknown = 0;
    for (const CodeWarnings::Unknown& code : codes.unknown)
        unknown += code.count;
    QString text = QStringLiteral("Коды таблицы: %1. ")
                       .arg(found.isEmpty() ? QStringLiteral("нет") : found.join(QStringLiteral(", ")));
    if (unknown > 0) {
        QStringList names;
        for (const CodeWarnings::Unknown& code : codes.unknown)
            names.append(quoted(code.code));
        text +=
            QStringLiteral("Неизвестные коды: %1 (%2). ").arg(names.join(QStringLiteral(", ")), pointsText(unknown));
    } else {
        text += QStringLiteral("Неизвестных кодов нет. ");
    }
    text += QStringLiteral("Линий: %1, из них замкнутых: %2.").arg(codes.lines).arg(codes.closedLines);
    return text;
}

}  // namespace korvala
