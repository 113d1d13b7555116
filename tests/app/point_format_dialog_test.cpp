// The point format dialog and the window's questions about a point file,
// under Qt Test on the offscreen platform; every dialog and box is answered
// through its seam.
#include "app/point_format_dialog.h"

#include "app/code_texts.h"
#include "app/tf_main.h"
#include "points/point_fields.h"
#include "tests/app/format_dialog_answers.h"
#include "tests/app/message_boxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <optional>
#include <string>
#include <vector>

using korvala::BadLine;
using korvala::ColumnRole;
using korvala::DecimalMark;
using korvala::FieldSeparator;
using korvala::FormatQuestionReason;
using korvala::PointFileFormat;
using korvala::PointFileWarnings;
using korvala::PointFormatChoice;
using korvala::PointFormatDialog;
using korvala::PointFormatQuestion;
using korvala::TfMain;
using korvala::testing::MessageBoxAnswers;
using korvala::testing::PointFormatDialogAnswers;
using korvala::testing::SeenBox;

namespace {

// A point file's lines and the question detection makes of them.
struct Question {
    // Owns the bytes that `lines` views. Changing or growing it after construction leaves those
    // views dangling, as does destroying the Question while a dialog still reads from it.
    std::vector<std::string> text;
    // Views into `text`, one per line and in file order, so index 0 is the line the dialog numbers
    // 1.
    std::vector<std::string_view> lines;
    PointFormatQuestion question;

    // Cuts the text at each line feed, runs the real detection on the pieces and fills the
    // question as the dialog and the window receive it. A text ending in a line feed would add an
    // empty last line, so the samples end without one.
    explicit Question(const QString& fileText, FormatQuestionReason reason = FormatQuestionReason::OtherShape)
    {
        for (const QString& line : fileText.split(QLatin1Char('\n')))
            text.push_back(line.toStdString());
        // Taken only after `text` is complete: growing the vector moves its strings, and a short
        // string keeps its characters inside itself, so an earlier view would point at the old
        // place.
        lines.assign(text.begin(), text.end());
        question.reason = reason;
        question.fileName = "points.txt";
        // The question keeps a pointer to this member, not a copy of the lines, so the Question
        // has to stay alive and in place as long as a dialog uses it.
        question.lines = &lines;
        question.detection = korvala::detectPointFileFormat(lines);
    }
    // A copy would hold views into the other object's strings and a pointer to its `lines`.
    // Deleting the copy also leaves no implicit move, so a Question is built where it is used.
    Question(const Question&) = delete;
    Question& operator=(const Question&) = delete;
};

// An Excel export: semicolons, decimal commas, a header with a code column.
const QString SemicolonFile = QStringLiteral("Имя;X;Y;Z;Код\n"
                                             "P1;7012345,678;412345,120;123,456;опора\n"
                                             "P2;7012350,000;412340,500;124,000;\n"
                                             "P3;7012360,250;412330,750;125,500;угол");

// Read either as "name X Y Z" with decimal commas or, split at the commas,
// as other points whose digits stand in groups.
const QString AmbiguousFile = QStringLiteral("P1 100,5 200,5 300,5\n"
                                             "P2 101,5 201,5 301,5\n"
                                             "P3 102,5 202,5 302,5");

// 25 points, line 4 one field short and line 8 with no number for Y: few
// enough bad lines for the rules to find the format.
QString raggedFile(int points = 25)
{
    // The header takes index 0, so index i holds point Pi and the dialog, which counts from 1,
    // shows it as line i + 1.
    QStringList lines{QStringLiteral("Имя;X;Y;Z")};
    // For i = 1 this gives "P1;7012301,5;412301,25;101,125". The numbers differ from point to
    // point, so a test can tell which line a table row came from.
    for (int i = 1; i <= points; ++i)
        lines.append(QStringLiteral("P%1;%2,5;%3,25;%4,125").arg(i).arg(7012300 + i).arg(412300 + i).arg(100 + i));
    lines[4] = QStringLiteral("P4;7012304,5;412304,25");
    lines[8] = QStringLiteral("P8;7012308,5;abc;108,125");
    return lines.join(QLatin1Char('\n'));
}

// Finds a control at any depth below the dialog by object name and type. Null means there is no
// such control, which tests use on purpose, as for the "reading" combo that exists only when there
// are two readings.
template <typename T> T* control(QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

// The texts of one row, one for each column the table has. A cell without an item reads as an
// empty string, so a missing item and an item with no text look alike here.
QStringList rowOf(const QTableWidget* table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* item = table->item(row, column);
        cells.append(item ? item->text() : QString());
    }
    return cells;
}

// One string per row with the cells joined by bars, so a whole table compares at once and a
// failure prints readable rows. An empty last cell leaves a closing bar:
// "P2|7012350.000|412340.500|124.000|" is a point without a code.
QStringList rowsOf(const QTableWidget* table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows.append(rowOf(table, row).join(QLatin1Char('|')));
    return rows;
}

// Reads the role combos "column1", "column2" and so on up to the first number that has no combo.
// The length of the result is thus the number of columns the dialog offers, provided the numbering
// has no gap.
QStringList roleTexts(QWidget& dialog)
{
    QStringList texts;
    for (int i = 1; auto* combo = control<QComboBox>(dialog, ("column" + std::to_string(i)).c_str()); ++i)
        texts.append(combo->currentText());
    return texts;
}

// isEnabled() does not depend on the dialog being shown, so this works on dialogs that were built
// but not opened.
bool okEnabled(QWidget& dialog)
{
    return control<QPushButton>(dialog, "ok")->isEnabled();
}

// Works the dialog as a user would, one step after another: "order=PENZ"
// types into the order field, "separator=…", "mark=…" and "columnN=…" pick
// a combo's item by its text, "first=N" sets the first point line.
void edit(QWidget& dialog, const QStringList& steps)
{
    // The steps run in order, and the dialog reacts to each before the next is made. It therefore
    // passes through the states in between, such as two columns with one role, and has to recover
    // from them.
    for (const QString& step : steps) {
        // Cuts at the first equals sign. "order=" gives an empty value, which is how a test leaves
        // the order field blank.
        const qsizetype equals = step.indexOf(QLatin1Char('='));
        const QString key = step.left(equals);
        const QString value = step.mid(equals + 1);
        if (key == QLatin1String("order")) {
            // Real key events, so the dialog sees the order grow a letter at a time: "order=PENZ"
            // goes through an empty field, "P", "PE" and "PEN". setText() would skip these and
            // would not emit textEdited().
            auto* order = control<QLineEdit>(dialog, "columnOrder");
            order->selectAll();
            QTest::keyClick(order, Qt::Key_Delete);
            QTest::keyClicks(order, value);
        } else if (key == QLatin1String("first")) {
            // A spin box pulls a value outside its range to the nearest end, so "first=99" on a
            // four-line file sets 4.
            control<QSpinBox>(dialog, "firstDataLine")->setValue(value.toInt());
        } else {
            // Two keys have their own object names to look up, "mark" standing for "decimalMark".
            // Any other key is taken as the object name itself, which covers "column1" and the
            // rest.
            const char* name = key == QLatin1String("separator") ? "separator"
                               : key == QLatin1String("mark")    ? "decimalMark"
                                                                 : nullptr;
            // A named string, because column.c_str() is used in the lookup below and must not
            // point into a temporary.
            const std::string column = key.toStdString();
            auto* combo = control<QComboBox>(dialog, name ? name : column.c_str());
            // A failed check returns from edit() alone. The test is marked as failed but goes on
            // in its own body with the remaining steps not made, so the first message is the one
            // to read.
            QVERIFY2(combo, qPrintable(key));
            // findText() matches the whole text with its case unless told otherwise and gives -1
            // for none, so a reworded item fails with the step named instead of choosing nothing.
            const int index = combo->findText(value);
            QVERIFY2(index >= 0, qPrintable(step));
            // Picking the item that is already current emits no change signal, so such a step does
            // not make the dialog read again.
            combo->setCurrentIndex(index);
        }
    }
}

}  // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot ending in _data is not a
// test: it fills the table whose rows are run one by one through the slot of the same name without
// the ending. The tests share no members; each builds its own lines, dialog or window.
class PointFormatDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Each kind of code warning lists its first items and counts the rest;
    // the summary tells the codes found, the unknown ones and the lines.
    void code_warnings_list_the_first_items_and_count_the_rest()
    {
        // Built by hand, so the wording is tested without a file or a code table.
        korvala::CodeWarnings codes;
        for (int i = 0; i < 12; ++i)
            codes.unknown.push_back({"Х" + std::to_string(i), 7, {std::size_t(i), std::size_t(i + 20)}});
        codes.ignored.push_back({4, "P5", "ОП", "Q"});
        codes.found = {{"ЗД", 21}, {"БР", 2}};
        codes.lines = 5;
        codes.closedLines = 1;
        // A blank line parts the two kinds of warning. The size is checked next, because parts[1]
        // is read further down and a failed QCOMPARE leaves the test before that.
        const QStringList parts = korvala::codeWarningsText(codes, 10).split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 2);
        const QStringList unknown = parts[0].split(QLatin1Char('\n'));
        // The heading, ten codes and the line that counts the two left out.
        QCOMPARE(unknown.size(), 1 + 10 + 1);
        QCOMPARE(unknown[1], QStringLiteral("«Х0» — 7 точек, строки 1, 21 и ещё 5"));
        QCOMPARE(unknown.last(), QStringLiteral("и ещё 2"));
        QCOMPARE(parts[1], QStringLiteral("Слова после кода, которые ничего не меняют (пропущены): 1\n"
                                          "строка 5: точка «P5», код «ОП», слово «Q»"));
        // With room for 12 codes the counting line is gone: a heading and 12 codes, the blank line
        // between the parts, then the heading and the single item of the second part, 16 lines in
        // all.
        QCOMPARE(korvala::codeWarningsText(codes, 12).split(QLatin1Char('\n')).size(), 1 + 12 + 1 + 2);
        QVERIFY(korvala::codeSummaryText(codes).startsWith(
            QStringLiteral("Коды таблицы: «ЗД» 21, «БР» 2. Неизвестные коды: «Х0», «Х1»")));
        // The points of the unknown codes are summed over the full list, also past those named: 12
        // codes of 7 points are 84.
        QVERIFY(korvala::codeSummaryText(codes).endsWith(QStringLiteral("(84 точки). Линий: 5, из них замкнутых: 1.")));
    }

    // Qt Test calls this slot once before the first test, whatever its place in the class, so the
    // application is set up even for the test declared above it.
    void initTestCase() { korvala::setUpApplication("/opt/korvala/bin/korvala"); }

    // The base case that the other tests vary: a clean file whose detected settings fill the
    // controls and whose three points are read at once.
    void shows_what_detection_found_and_the_points_it_gives()
    {
        Question file(SemicolonFile);
        PointFormatDialog dialog(file.question);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Формат файла точек"));
        QCOMPARE(control<QComboBox>(dialog, "separator")->currentText(), QStringLiteral("точка с запятой"));
        QCOMPARE(control<QComboBox>(dialog, "decimalMark")->currentText(), QStringLiteral("запятая"));
        // The box counts lines from 1, while the format's firstDataLine counts from 0: index 1,
        // the line after the header, is shown as 2.
        QCOMPARE(control<QSpinBox>(dialog, "firstDataLine")->value(), 2);
        // One letter per column: P the name, N the northing (X), E the easting (Y), Z the
        // elevation and D the code. The combos checked next show the same order in words.
        QCOMPARE(control<QLineEdit>(dialog, "columnOrder")->text(), QStringLiteral("PNEZD"));
        QCOMPARE(roleTexts(dialog), (QStringList{"Имя", "X (север)", "Y (восток)", "Отметка", "Код"}));
        // One reading only: nothing to choose between.
        QVERIFY(!control<QComboBox>(dialog, "reading"));
        // Coordinates are shown with a point and three decimals whatever mark the file uses. P2
        // has no code, which leaves its last cell empty and is no error.
        QCOMPARE(rowsOf(control<QTableWidget>(dialog, "points")),
                 (QStringList{"P1|7012345.678|412345.120|123.456|опора", "P2|7012350.000|412340.500|124.000|",
                              "P3|7012360.250|412330.750|125.500|угол"}));
        QCOMPARE(control<QLabel>(dialog, "counts")->text(),
                 QStringLiteral("Точек: 3. Заголовок: строка 1. Строк до точек, которые не читаются: 0. "
                                "Комментариев: 0, пустых строк: 0. Ошибочных строк: 0."));
        QCOMPARE(control<QTableWidget>(dialog, "badLines")->rowCount(), 0);
        QVERIFY(okEnabled(dialog));
    }

    // The table shows names as the list will hold them. The old shape keeps
    // the width the user set; another shape keeps names whole up to 32
    // characters.
    void marks_the_names_the_list_will_cut_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("full");  // tooltips: the names as the file has them; empty: not cut
        QTest::addColumn<QString>("note");      // part of the note under the table; empty: no cut said
        // Columns split by blanks, the shape for which the width set by the user counts.
        const QString oldShape = QStringLiteral("Имя X Y Z\n"
                                                "CP1001-A12 1 2 3\n"
                                                "Опора15 4 5 6");
        // "CP1001-A12" has 10 characters and keeps 8. "Опора15" has 7 characters but 12 bytes in
        // UTF-8, so it would be cut here if the width were counted in bytes.
        QTest::addRow("old shape at 8") << oldShape << 8 << QStringList{"CP1001-A", "Опора15"}
                                        << QStringList{"CP1001-A12", ""}
                                        << QStringLiteral("Имена длиннее 8 знаков будут обрезаны (в таблице "
                                                          "выделены): строка 2.");
        QTest::addRow("old shape at 16") << oldShape << 16 << QStringList{"CP1001-A12", "Опора15"}
                                         << QStringList{"", ""} << QString();
        // 36 characters, 4 more than the 32 a name can keep, so the shown name ends in "глуби".
        const QString longName = QStringLiteral("Берёзовка-Северная-2-репер-глубинный");
        // The user's width is 8 here too, yet the 10 characters of "CP1001-A12" stay whole: with
        // semicolons the limit is 32 and the set width plays no part.
        QTest::addRow("semicolons keep up to 32")
            << QStringLiteral("Имя;X;Y;Z\nCP1001-A12;1;2;3\n%1;4;5;6").arg(longName) << 8
            << QStringList{"CP1001-A12", longName.left(32)} << QStringList{"", longName}
            << QStringLiteral("Имена длиннее 32 знаков будут обрезаны (в таблице выделены): строка 3.");
    }

    // Compares the name cells, their tooltips and the note under the table. The tooltip is the
    // place where a cut name can still be read whole.
    void marks_the_names_the_list_will_cut()
    {
        QFETCH(QString, file);
        QFETCH(int, width);
        QFETCH(QStringList, names);
        QFETCH(QStringList, full);
        QFETCH(QString, note);
        Question question(file);
        // Set before the dialog is built, since the constructor already fills the table with cut
        // names.
        question.question.nameWidth = width;
        // If detection gives no format for a sample, the test supplies the usual one: name, X, Y,
        // Z from the second line, with the separator and the decimal mark left at their defaults.
        // A row thus tests the cutting, not the detection.
        if (!question.question.detection.format) {
            PointFileFormat asEver;
            asEver.columns = {ColumnRole::Name, ColumnRole::Northing, ColumnRole::Easting, ColumnRole::Elevation};
            asEver.firstDataLine = 1;
            question.question.detection.format = asEver;
        }
        PointFormatDialog dialog(question.question);
        const auto* table = control<QTableWidget>(dialog, "points");
        // Checked first, because the loop uses the row number as an index into `names` and `full`.
        QCOMPARE(table->rowCount(), names.size());
        for (int row = 0; row < table->rowCount(); ++row) {
            QCOMPARE(table->item(row, 0)->text(), names[row]);
            const QString tip = table->item(row, 0)->toolTip();
            if (full[row].isEmpty())
                QVERIFY2(tip.isEmpty(), qPrintable(tip));
            else
                QVERIFY2(tip.contains(QStringLiteral("«%1»").arg(full[row])), qPrintable(tip));
        }
        // The same label also carries the notes on assumed columns and unread names, so the test
        // looks for its part instead of comparing the whole text.
        const QString shownNote = control<QLabel>(dialog, "readingNote")->text();
        if (note.isEmpty())
            QVERIFY2(!shownNote.contains(QStringLiteral("обрезаны")), qPrintable(shownNote));
        else
            QVERIFY2(shownNote.contains(note), qPrintable(shownNote));
    }

    // The lines before the points: the header and what is not read, both
    // from the head read at once and from the whole file read behind it.
    void marks_the_header_and_the_lines_not_read_data()
    {
        // Handed to the dialog as its third argument. With the dialog's own constant this short
        // file is read in the constructor; with 0 it goes to the background reader, and both ways
        // must end in the same tables.
        QTest::addColumn<std::size_t>("backgroundLines");
        QTest::addRow("read at once") << PointFormatDialog::BackgroundLines;
        QTest::addRow("read in the background") << std::size_t(0);
    }

    // The six lines are two of free text, a blank one, the header and two points. Detection has to
    // see past the first three to find the header at index 3 and the points from index 4.
    void marks_the_header_and_the_lines_not_read()
    {
        QFETCH(std::size_t, backgroundLines);
        Question file(QStringLiteral("Съёмка 12.05.2024\n"
                                     "Объект: дорога\n"
                                     "\n"
                                     "Имя;X;Y;Z\n"
                                     "P1;7012345,678;412345,120;123,456\n"
                                     "P2;7012350,000;412340,500;124,000"));
        QVERIFY2(file.question.detection.format, qPrintable(detectionProblemText(file.question.detection.why)));
        QCOMPARE(file.question.detection.format->firstDataLine, std::size_t(4));
        PointFormatDialog dialog(file.question, nullptr, backgroundLines);
        // Connected before the event loop runs again, so the signal that ends a background reading
        // cannot slip by between the constructor and the wait.
        QSignalSpy shown(&dialog, &PointFormatDialog::readingShown);
        const auto* before = control<QTableWidget>(dialog, "linesBeforePoints");
        const QStringList marked{"1|Съёмка 12.05.2024|не читается", "2|Объект: дорога|не читается",
                                 "4|Имя;X;Y;Z|заголовок"};
        // Compared before the wait as well: with a background reading these rows already come from
        // the head of the file.
        QCOMPARE(rowsOf(before), marked);
        // isHidden() tells whether the table itself was hidden. isVisible() would be false in any
        // case, because the dialog is not shown.
        QVERIFY(!before->isHidden());
        // Waits only when a reader is at work. After a reading done at once no signal would
        // follow, and wait() would fail at its timeout.
        if (dialog.isReading())
            QVERIFY(shown.wait());
        // The finished reading of the whole file must leave the rows as the head gave them.
        QCOMPARE(rowsOf(before), marked);
        QVERIFY2(control<QLabel>(dialog, "counts")
                     ->text()
                     .startsWith(QStringLiteral("Точек: 2. Заголовок: строка 4. Строк до точек, которые не "
                                                "читаются: 2. Комментариев: 0, пустых строк: 1.")),
                 qPrintable(control<QLabel>(dialog, "counts")->text()));
        QCOMPARE(dialog.reading().header, std::optional<std::size_t>(3));
        QCOMPARE(dialog.reading().preamble, (std::vector<std::size_t>{0, 1}));

        // Points from the first line: nothing stands before them.
        edit(dialog, {"first=1"});
        // A changed first line starts a new reading, which in the background row has to be waited
        // for again.
        if (dialog.isReading())
            QVERIFY(shown.wait());
        QCOMPARE(before->rowCount(), 0);
        QVERIFY(before->isHidden());
        QVERIFY2(control<QLabel>(dialog, "counts")->text().contains(QStringLiteral("Заголовка нет.")),
                 qPrintable(control<QLabel>(dialog, "counts")->text()));
    }

    // What the reading takes on trust is said while it can be changed:
    // columns no header names, a column of text no role takes while the
    // points are numbered.
    void notes_what_the_reading_takes_on_trust_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("note");  // empty: none shown

        const QString headerless = QStringLiteral("1,412345.10,7012345.20,123.40,опора\n"
                                                  "2,412346.10,7012346.20,124.40,угол\n"
                                                  "3,412347.10,7012347.20,125.40,угол");
        const QString assumed = QStringLiteral("Заголовка с именами столбцов нет: порядок принят по первой строке "
                                               "точек (строка 1) — проверьте его.");
        QTest::addRow("no header: columns assumed") << headerless << QStringList() << assumed;
        QTest::addRow("no header, the order changed") << headerless << QStringList{"order=PENZD"} << QString();
        // The note depends on the settings as they stand, not on whether they were touched: typing
        // the assumed order again brings it back.
        QTest::addRow("no header, the order changed and back")
            << headerless << QStringList{"order=PENZD", "order=PNEZD"} << assumed;
        QTest::addRow("a header names the columns")
            << QStringLiteral("Name,E,N,Z,Code\n") + headerless << QStringList() << QString();
        // With the name column unread the points are named 1, 2, 3, so the dialog points at the
        // column of text that may hold their names, quoting its header.
        QTest::addRow("the name column not read")
            << SemicolonFile << QStringList{"column1=Не читать"}
            << QStringLiteral("Столбец 1 («Имя») — текст, который не читается, а точки будут названы по порядку 1, 2, "
                              "3, … Если это имена точек, выберите для столбца «Имя».");
        // The unread column holds the numbers 1, 2, 3 and no text, so no names are lost and
        // nothing is said. The note on the assumed order goes too, since the order is no longer
        // the assumed one.
        QTest::addRow("numbers not read") << headerless << QStringList{"column1=Не читать"} << QString();
        // The unread column is text here as well, but the points keep their names from column 1,
        // so there is nothing to warn of.
        QTest::addRow("the code column not read") << SemicolonFile << QStringList{"column5=Не читать"} << QString();
    }

    // Compares the whole label, so a second note appearing beside the expected one fails the row.
    void notes_what_the_reading_takes_on_trust()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, steps);
        QFETCH(QString, note);
        Question question(file);
        QVERIFY2(question.question.detection.format, qPrintable(detectionProblemText(question.question.detection.why)));
        PointFormatDialog dialog(question.question);
        edit(dialog, steps);
        const auto* label = control<QLabel>(dialog, "readingNote");
        QCOMPARE(label->text(), note);
        // An empty note hides its label, so no blank line is left in the dialog.
        QCOMPARE(label->isHidden(), note.isEmpty());
        // These notes inform and do not hold back OK, unlike bad lines or a refused order.
        QVERIFY(okEnabled(dialog));
    }

    // Why no format was found names the reading that came nearest, or the
    // line with two coordinates.
    void says_why_no_format_fits_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("problem");  // what the dialog's note says after its opening words

        QTest::addRow("two numbers and a word")
            << QStringLiteral("P1;100,5;abc;300,5\nP2;101,5;xyz;301,5")
            << QStringLiteral("ни в одной строке нет трёх чисел ни при каком разделителе и десятичном знаке; ближе "
                              "всего разделитель «точка с запятой» и десятичный знак «запятая»: в строке 1 — 2 числа, "
                              "а «abc» (поле 3) — не число");
        QTest::addRow("no number at all") << QStringLiteral("a b c d\ne f g h")
                                          << QStringLiteral("ни в одной строке нет трёх чисел ни при каком "
                                                            "разделителе и десятичном знаке; ни в одной строке нет "
                                                            "ни одного числа");
        QTest::addRow("two coordinates") << QStringLiteral("Пункты\nP1 100.0 200.0\nP2 101.0 201.0")
                                         << QStringLiteral("в файле нет столбца отметок: у точек по две координаты "
                                                           "(строка 2)");
    }

    // Without a detected format the dialog still opens. The expected text puts the row's reason
    // between the fixed opening and the request to set the format by hand.
    void says_why_no_format_fits()
    {
        QFETCH(QString, file);
        QFETCH(QString, problem);
        Question question(file);
        QVERIFY(!question.question.detection.format);
        PointFormatDialog dialog(question.question);
        QCOMPARE(control<QLabel>(dialog, "problem")->text(),
                 QStringLiteral("Формат файла не определён: ") + problem
                     + QStringLiteral(".\nЗадайте его сами; ниже видно, как читаются точки."));
    }

    void an_empty_coordinate_field_is_named()
    {
        Question file(SemicolonFile + QStringLiteral("\nP4;7012370,5;412320,5;;"));
        PointFormatDialog dialog(file.question);
        QCOMPARE(rowsOf(control<QTableWidget>(dialog, "badLines")),
                 QStringList{"5|P4;7012370,5;412320,5;;|поле Z пустое"});
    }

    void table_follows_every_change_of_the_settings_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("firstRow");  // empty: no points
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("badLines");
        QTest::addColumn<bool>("ok");

        // The first row of the table under the detected settings. Rows with a refused order expect
        // it too, because the last good reading stays in sight.
        const QString detected = QStringLiteral("P1|7012345.678|412345.120|123.456|опора");
        // The table's columns are fixed as name, X, Y, elevation and code. Swapping N and E in the
        // order therefore swaps the two numbers in the row, not the columns.
        const QString swapped = QStringLiteral("P1|412345.120|7012345.678|123.456|опора");
        QTest::addRow("order typed with the easting first")
            << QStringList{"order=PENZD"} << "PENZD" << swapped << 3 << 0 << true;
        // The field keeps the text as typed, while its reading ignores case and blanks.
        QTest::addRow("order typed in lower case with blanks")
            << QStringList{"order=p e n z d"} << "p e n z d" << swapped << 3 << 0 << true;
        // After the first step both columns are Y and the order PEEZD is refused. The second step
        // makes it valid again, and the order field ends as if PENZD had been typed.
        QTest::addRow("axes swapped in their column combos")
            << QStringList{"column2=Y (восток)", "column3=X (север)"} << "PENZD" << swapped << 3 << 0 << true;
        // A dash stands for a column that is not read. The code cell stays in the table and is
        // empty.
        QTest::addRow("code column not read") << QStringList{"column5=Не читать"} << "PNEZ-"
                                              << QStringLiteral("P1|7012345.678|412345.120|123.456|") << 3 << 0 << true;
        // Refused orders keep the last reading in sight and take no OK.
        QTest::addRow("a role twice") << QStringList{"order=PNNZD"} << "PNNZD" << detected << 3 << 0 << false;
        QTest::addRow("a letter of no role") << QStringList{"order=PNEQZ"} << "PNEQZ" << detected << 3 << 0 << false;
        QTest::addRow("no order") << QStringList{"order="} << "" << detected << 3 << 0 << false;
        // The same refusal as for typed letters: the combo writes PNNZD into the order field, and
        // the table keeps the last reading.
        QTest::addRow("one combo made a second X")
            << QStringList{"column3=X (север)"} << "PNNZD" << detected << 3 << 0 << false;
        // A row may end before its last columns of text: they are empty.
        QTest::addRow("a column of text more than the lines have")
            << QStringList{"order=PNEZD-"} << "PNEZD-" << detected << 3 << 0 << true;
        // Z falls on the fifth field here, which holds a code or nothing, so none of the three
        // lines gives a point. The sixth column is not read and may be missing.
        QTest::addRow("a coordinate column more than the lines have")
            << QStringList{"order=P-NEZ-"} << "P-NEZ-" << QString() << 0 << 3 << false;
        // The order is accepted but no line reads as a point with this mark, so the table is
        // emptied; a refused order would have kept it.
        QTest::addRow("decimal point") << QStringList{"mark=точка"} << "PNEZD" << QString() << 0 << 3 << false;
        QTest::addRow("comma as separator")
            << QStringList{"separator=запятая"} << "PNEZD" << QString() << 0 << 3 << false;
        // Moving the start past P1 leaves two points. The line skipped is not counted as bad,
        // since it now stands before the points.
        QTest::addRow("points from line 3") << QStringList{"first=3"} << "PNEZD"
                                            << QStringLiteral("P2|7012350.000|412340.500|124.000|") << 2 << 0 << true;
        // The box stops at 4, the last line of the file, which leaves P3 as the one point.
        QTest::addRow("points from past the last line: the last")
            << QStringList{"first=99"} << "PNEZD" << QStringLiteral("P3|7012360.250|412330.750|125.500|угол") << 1 << 0
            << true;
        // Goes through several settings that read nothing and ends at the detected ones. The
        // result has to depend on the final settings alone, not on the way there.
        QTest::addRow("back to the detected settings")
            << QStringList{"separator=запятая",         "mark=точка",   "order=PENZ",
                           "separator=точка с запятой", "mark=запятая", "order=PNEZD"}
            << "PNEZD" << detected << 3 << 0 << true;
    }

    void table_follows_every_change_of_the_settings()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, order);
        QFETCH(QString, firstRow);
        QFETCH(int, points);
        QFETCH(int, badLines);
        QFETCH(bool, ok);
        Question file(SemicolonFile);
        PointFormatDialog dialog(file.question);
        edit(dialog, steps);
        QCOMPARE(control<QLineEdit>(dialog, "columnOrder")->text(), order);
        const auto* table = control<QTableWidget>(dialog, "points");
        // Asks for the row count first: rowOf() on an empty table would give bars between empty
        // cells, not the empty string the rows expect.
        QCOMPARE(table->rowCount() ? rowOf(table, 0).join(QLatin1Char('|')) : QString(), firstRow);
        // Taken from the reading and not from the table, which shows a limited number of points.
        QCOMPARE(dialog.reading().pointCount, std::size_t(points));
        QCOMPARE(control<QTableWidget>(dialog, "badLines")->rowCount(), badLines);
        QCOMPARE(okEnabled(dialog), ok);
        // Ties the format to the order alone: there is none exactly when the note under the order
        // field opens with the word for a refused order. OK asks for more, as the rows with bad
        // lines show.
        QCOMPARE(dialog.format().has_value(), !control<QLabel>(dialog, "orderNote")->text().startsWith("Порядок"));
        // Why OK is refused is said.
        QCOMPARE(control<QLabel>(dialog, "status")->text().isEmpty(), ok);
    }

    // The order field and the combos are two views of one setting. This is the direction from the
    // field to the combos; the table test above covers the other.
    void combos_follow_the_typed_order()
    {
        Question file(SemicolonFile);
        PointFormatDialog dialog(file.question);
        edit(dialog, {"order=E-PNZ"});
        QCOMPARE(roleTexts(dialog), (QStringList{"Y (восток)", "Не читать", "Имя", "X (север)", "Отметка"}));
        // A shorter order leaves four combos, though the file's lines have five fields. The fifth
        // must be really gone: one that was merely hidden would still be found by its name.
        edit(dialog, {"order=PNEZ"});
        QCOMPARE(roleTexts(dialog), (QStringList{"Имя", "X (север)", "Y (восток)", "Отметка"}));
    }

    // Bad lines do not stop the reading of the others, but the user has to agree to lose them
    // before OK can be pressed.
    void bad_lines_are_listed_and_hold_ok_until_skipped()
    {
        Question file(raggedFile());
        QVERIFY2(file.question.detection.format, qPrintable(detectionProblemText(file.question.detection.why)));
        PointFormatDialog dialog(file.question);
        QCOMPARE(rowsOf(control<QTableWidget>(dialog, "badLines")),
                 (QStringList{"5|P4;7012304,5;412304,25|полей 3, ожидалось 4",
                              "9|P8;7012308,5;abc;108,125|«abc» — не число (Y)"}));
        QVERIFY(control<QLabel>(dialog, "counts")->text().contains(QStringLiteral("Ошибочных строк: 2.")));
        // 25 points less the two bad ones.
        QCOMPARE(dialog.reading().pointCount, std::size_t(23));
        auto* skip = control<QCheckBox>(dialog, "skipBadLines");
        QVERIFY(!skip->isChecked());
        QVERIFY(!okEnabled(dialog));
        QVERIFY(control<QLabel>(dialog, "status")->text().contains(QStringLiteral("Пропустить ошибочные строки")));
        skip->setChecked(true);
        QVERIFY(okEnabled(dialog));
        QVERIFY(control<QLabel>(dialog, "status")->text().isEmpty());
        // The consent can be withdrawn: clearing the box holds OK back again.
        skip->setChecked(false);
        QVERIFY(!okEnabled(dialog));
    }

    // The tables are cut for display, while the counts cover the whole file.
    void tables_show_the_first_points_and_bad_lines_and_count_them_all()
    {
        Question file(raggedFile(300));
        PointFormatDialog dialog(file.question);
        const auto* points = control<QTableWidget>(dialog, "points");
        QCOMPARE(points->rowCount(), 20);
        // P4 and P8 are no points.
        QCOMPARE(points->verticalHeaderItem(19)->text(), QStringLiteral("23"));
        QCOMPARE(rowOf(points, 19).first(), QStringLiteral("P22"));
        QVERIFY(control<QLabel>(dialog, "counts")->text().startsWith(QStringLiteral("Точек: 298.")));
        // All 300 lines have decimal commas, so with a point as the mark they all become bad and
        // run past the 200 that the table lists.
        edit(dialog, {"mark=точка"});
        QCOMPARE(control<QTableWidget>(dialog, "badLines")->rowCount(), 200);
        QVERIFY(control<QLabel>(dialog, "counts")
                    ->text()
                    .endsWith(QStringLiteral("Ошибочных строк: 300 (показаны первые 200).")));
    }

    // A big file is read in the background; small ones stand in for it.
    void whole_file_is_read_in_the_background_while_the_first_points_show()
    {
        Question file(raggedFile());
        // With 0 lines to be read at once, even this file of 26 goes to the background reader.
        PointFormatDialog dialog(file.question, nullptr, 0);
        QSignalSpy shown(&dialog, &PointFormatDialog::readingShown);
        // The reader can finish earlier, but the dialog takes its result through the event loop,
        // which has not run yet, so this does not depend on speed.
        QVERIFY(dialog.isReading());
        // The head of the file is read at once, so the user sees points before the whole file is
        // done.
        QCOMPARE(rowOf(control<QTableWidget>(dialog, "points"), 0).first(), QStringLiteral("P1"));
        QCOMPARE(control<QLabel>(dialog, "counts")->text(), QStringLiteral("Файл читается…"));
        QVERIFY(!okEnabled(dialog));
        // Agreeing to skip bad lines does not release OK while the file is read, as the count of
        // points is not known yet.
        control<QCheckBox>(dialog, "skipBadLines")->setChecked(true);
        QVERIFY(!okEnabled(dialog));
        // Runs the event loop so the finished reading can arrive, and fails at its timeout if it
        // does not.
        QVERIFY(shown.wait());
        QVERIFY(!dialog.isReading());
        QVERIFY(control<QLabel>(dialog, "counts")->text().startsWith(QStringLiteral("Точек: 23.")));
        QCOMPARE(control<QTableWidget>(dialog, "badLines")->rowCount(), 2);
        QVERIFY(okEnabled(dialog));

        // Changes while it reads: only the last settings' reading is shown.
        edit(dialog, {"mark=точка", "mark=запятая", "order=PENZ"});
        // Still reading after three changes made without a return to the event loop; the two
        // earlier settings are already out of date.
        QVERIFY(dialog.isReading());
        // Shown from the head under the last settings. PENZ takes 7012301,5 as Y and 412301,25 as
        // X, and the table puts X first.
        QCOMPARE(rowOf(control<QTableWidget>(dialog, "points"), 0).join(QLatin1Char('|')),
                 QStringLiteral("P1|412301.250|7012301.500|101.125|"));
        // A loop, because a signal may come while a later reading still runs. Each turn has its
        // own timeout, so a reader that hangs fails the test instead of blocking it.
        while (dialog.isReading())
            QVERIFY(shown.wait());
        // The head had shown the same first row, so the count proves that the whole file was read
        // with the last settings.
        QCOMPARE(dialog.reading().pointCount, std::size_t(23));
        QCOMPARE(rowOf(control<QTableWidget>(dialog, "points"), 0).join(QLatin1Char('|')),
                 QStringLiteral("P1|412301.250|7012301.500|101.125|"));
        QVERIFY(okEnabled(dialog));
    }

    // The reader works on views into file.text, so the dialog's destructor has to wait for it.
    // There is no check at the end: a reader still running would touch freed strings, which shows
    // as a crash or in a memory checker.
    void dialog_closed_while_it_reads_waits_for_its_reader()
    {
        // Many lines, so the reader is likely to be at work still when the dialog goes.
        Question file(raggedFile(20000));
        {
            // The inner block ends the dialog's life before the lines are rewritten. The change of
            // the mark asks for a second reading just before that.
            PointFormatDialog dialog(file.question, nullptr, 0);
            edit(dialog, {"mark=точка"});
        }
        // The lines outlive no reader: rewriting them is safe.
        file.text.assign(file.text.size(), std::string(64, 'x'));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("button");  // empty: closed without a button, as Esc does
        QTest::addColumn<bool>("chosen");

        // The rows pair the state of the skip box with the button pressed. A choice comes back
        // only when OK is pressed and is enabled.
        QTest::addRow("OK") << SemicolonFile << false << "ОК" << true;
        QTest::addRow("Cancel") << SemicolonFile << false << "Отмена" << false;
        QTest::addRow("closed") << SemicolonFile << false << "" << false;
        // The button is disabled, so the click does nothing and the dialog ends without a choice,
        // as if it had been closed.
        QTest::addRow("OK while bad lines remain") << raggedFile() << false << "ОК" << false;
        QTest::addRow("OK with bad lines skipped") << raggedFile() << true << "ОК" << true;
    }

    // Covers the whole way through askPointFormat(), from the question to the returned choice,
    // with the handler in place of the user.
    void answers()
    {
        QFETCH(QString, file);
        QFETCH(bool, skip);
        QFETCH(QString, button);
        QFETCH(bool, chosen);
        Question question(file);
        PointFormatDialogAnswers answers;
        // Captures by reference, which holds because askPointFormat() below runs the handler
        // before it returns and the locals are still there. A QVERIFY in here leaves the handler
        // only, not the test.
        answers.answer([&](PointFormatDialog& dialog) {
            QVERIFY(!dialog.isVisible());
            control<QCheckBox>(dialog, "skipBadLines")->setChecked(skip);
            if (!button.isEmpty())
                PointFormatDialogAnswers::click(dialog, button);
        });
        const std::optional<PointFormatChoice> choice = korvala::askPointFormat(nullptr, question.question);
        // Without this check a dialog that was not opened would pass for one that was cancelled.
        QCOMPARE(answers.seen(), 1);
        QCOMPARE(choice.has_value(), chosen);
        if (!choice)
            return;
        // Nothing was changed in the dialog, so the choice must carry the detected format whole.
        QCOMPARE(choice->format, *question.question.detection.format);
        QCOMPARE(choice->skipBadLines, skip);
    }

    // An instrument's file: its words say all, nothing to set; the station
    // line is counted, the points shown.
    void shows_a_gsi_file_with_nothing_to_set()
    {
        // The first line has the words 84 to 86 and none of 81 to 83, so it is no point. The last
        // starts with a star and has 16 digits per value instead of 8; its 81..06-0000000051583601
        // gives -5158.3601, shown as -5158.360.
        Question file(QStringLiteral("110001+0000ST01 84..00+00000000 85..00+00000000 86..00+00001500\n"
                                     "110002+0000A101 81..00+05158360 82..00+61234560 83..00+00001234\n"
                                     "*110003+000000000000B202 81..06-0000000051583601 82..00+0000000061234560 "
                                     "83..00+0000000000001234 71....+00000000000fence"));
        PointFormatDialogAnswers answers;
        // Filled inside the handler and compared afterwards, because the dialog is gone once
        // askPointFormat() returns.
        QString note, counts;
        QStringList points;
        bool settable = false;
        answers.answerWith(QStringLiteral("ОК"), [&](PointFormatDialog& dialog) {
            note = control<QLabel>(dialog, "problem")->text();
            // The four controls still exist for such a file but are disabled; one that can be used
            // sets the flag.
            for (const char* setting : {"separator", "decimalMark", "firstDataLine", "columnOrder"})
                settable = settable || control<QWidget>(dialog, setting)->isEnabled();
            points = rowsOf(control<QTableWidget>(dialog, "points"));
            counts = control<QLabel>(dialog, "counts")->text();
        });
        const std::optional<PointFormatChoice> choice = korvala::askPointFormat(nullptr, file.question);
        QVERIFY(choice);
        QCOMPARE(choice->format.kind, korvala::PointFileKind::LeicaGsi);
        QCOMPARE(note,
                 QStringLiteral("Leica GSI: номер точки из слова 11, Y из 81, X из 82, отметка из 83, код из 71."));
        QVERIFY(!settable);
        QCOMPARE(points, (QStringList{"A101|61234.560|5158.360|1.234|", "B202|61234.560|-5158.360|1.234|fence"}));
        QVERIFY2(counts.contains(QStringLiteral("Строк без координат: 1")), qPrintable(counts));
    }

    // A value the instrument did not measure is named, never read as zero.
    void lists_gsi_lines_not_measured_with_why()
    {
        // Dashes in place of digits mean no value. P1 is complete; P2, P3 and P4 each lack one
        // value, and P5 has an unmeasured elevation and no words for X and Y.
        Question file(QStringLiteral("110001+000000P1 81..00+00001000 82..00+00002000 83..00+00003000\n"
                                     "110002+000000P2 81..00+00001000 82..00+00002000 83..10+--------\n"
                                     "*110003+00000000000000P3 81..10+00000000000----- 82..00+0000000000002000 "
                                     "83..00+0000000000003000\n"
                                     "110004+000000P4 81..00+00001000 82..10+-------- 83..00+00003000\n"
                                     "110005+000000P5 83..10+--------"));
        QVERIFY2(file.question.detection.format, qPrintable(detectionProblemText(file.question.detection.why)));
        PointFormatDialog dialog(file.question);
        QCOMPARE(rowsOf(control<QTableWidget>(dialog, "badLines")),
                 (QStringList{QStringLiteral("2|%1|отметка не измерена («83..10+--------»)")
                                  .arg(QString::fromStdString(file.text[1])),
                              QStringLiteral("3|%1|координата Y не измерена («81..10+00000000000-----»)")
                                  .arg(QString::fromStdString(file.text[2])),
                              QStringLiteral("4|%1|координата X не измерена («82..10+--------»)")
                                  .arg(QString::fromStdString(file.text[3])),
                              QStringLiteral("5|%1|нет слов 81, 82").arg(QString::fromStdString(file.text[4]))}));
        QCOMPARE(dialog.reading().pointCount, std::size_t(1));
    }

    // A format changed by hand must come out complete: the new order together with the separator,
    // the mark and the first line that detection had set.
    void ok_gives_the_changed_format()
    {
        Question file(SemicolonFile);
        PointFormatDialogAnswers answers;
        answers.answerWith(QStringLiteral("ОК"), [](PointFormatDialog& dialog) { edit(dialog, {"order=PENZ-"}); });
        const std::optional<PointFormatChoice> choice = korvala::askPointFormat(nullptr, file.question);
        QVERIFY(choice);
        PointFileFormat expected;
        expected.separator = FieldSeparator::Semicolon;
        expected.decimalMark = DecimalMark::Comma;
        // Counted from 0, so 1 is the line after the header.
        expected.firstDataLine = 1;
        // The closing dash of "PENZ-" stays in the format as an ignored column and is not dropped.
        expected.columns = {ColumnRole::Name, ColumnRole::Easting, ColumnRole::Northing, ColumnRole::Elevation,
                            ColumnRole::Ignored};
        QCOMPARE(choice->format, expected);
        QVERIFY(!choice->skipBadLines);
    }

    void either_reading_of_an_ambiguous_file_can_be_chosen()
    {
        Question file(AmbiguousFile);
        // Checks the sample itself: if detection took one reading for certain, the combo looked up
        // below would not exist.
        QVERIFY(file.question.detection.ambiguous());
        PointFormatDialog dialog(file.question);
        auto* readings = control<QComboBox>(dialog, "reading");
        QVERIFY(readings);
        QCOMPARE(readings->count(), 2);
        QCOMPARE(readings->currentIndex(), 0);
        // Each reading shows what it makes of the first point.
        QVERIFY2(readings->itemText(0).contains(QStringLiteral("первая точка P1 100: X 5200.000")),
                 qPrintable(readings->itemText(0)));
        QVERIFY2(readings->itemText(1).contains(QStringLiteral("первая точка P1: X 100.500")),
                 qPrintable(readings->itemText(1)));
        // Split at the commas, the first line has the fields "P1 100", "5 200", "5 300" and "5".
        // The blank then parts groups of digits, so X is 5200, Y is 5300 and Z is 5.
        const QString grouped = QStringLiteral("P1 100|5200.000|5300.000|5.000|");
        // Split at the blanks, the same line is P1 with 100,5, 200,5 and 300,5, the commas being
        // decimal marks.
        const QString decimal = QStringLiteral("P1|100.500|200.500|300.500|");
        const auto* table = control<QTableWidget>(dialog, "points");
        QCOMPARE(rowOf(table, 0).join(QLatin1Char('|')), grouped);

        // Picking a reading sets the separator and the mark along with the table, so the controls
        // and format() have to agree with it.
        readings->setCurrentIndex(1);
        QCOMPARE(control<QComboBox>(dialog, "separator")->currentText(), QStringLiteral("пробелы"));
        QCOMPARE(control<QComboBox>(dialog, "decimalMark")->currentText(), QStringLiteral("запятая"));
        QCOMPARE(rowOf(table, 0).join(QLatin1Char('|')), decimal);
        QCOMPARE(*dialog.format(), dialog.readings()[1]);

        // The settings changed by hand back to the first reading select it.
        edit(dialog, {"separator=запятая"});
        // A comma as both separator and decimal mark matches neither reading, so none is selected.
        QCOMPARE(readings->currentIndex(), -1);
        edit(dialog, {"mark=точка"});
        // With the point as the mark the settings equal the first reading again, and the combo
        // finds it by comparing them.
        QCOMPARE(readings->currentIndex(), 0);
        QCOMPARE(rowOf(table, 0).join(QLatin1Char('|')), grouped);
        QVERIFY(okEnabled(dialog));
    }

    void without_a_format_starts_from_the_usual_shape_and_says_why()
    {
        // Two coordinates per line, so there is no elevation and detection gives nothing to start
        // from.
        Question file(QStringLiteral("P1 100.0 200.0\nP2 101.0 201.0\nP3 102.0 202.0"));
        QVERIFY(!file.question.detection.format);
        PointFormatDialog dialog(file.question);
        const QString problem = control<QLabel>(dialog, "problem")->text();
        QVERIFY2(problem.contains(QStringLiteral("в файле нет столбца отметок")), qPrintable(problem));
        QCOMPARE(control<QComboBox>(dialog, "separator")->currentText(), QStringLiteral("пробелы"));
        QCOMPARE(control<QComboBox>(dialog, "decimalMark")->currentText(), QStringLiteral("точка"));
        QCOMPARE(control<QSpinBox>(dialog, "firstDataLine")->value(), 2);
        QCOMPARE(control<QLineEdit>(dialog, "columnOrder")->text(), QStringLiteral("PNEZ"));
        QCOMPARE(dialog.reading().badLineCount, std::size_t(2));
        QVERIFY(!okEnabled(dialog));
        // Enter takes no format the button refuses.
        dialog.accept();
        // Rejected is also the result of a dialog that was not closed yet, so this shows that
        // accept() did not go through.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void window_asks_whether_the_first_line_is_a_point_data()
    {
        QTest::addColumn<QString>("answer");  // empty: Esc
        QTest::addColumn<bool>("point");
        QTest::addRow("Да") << "Да" << true;
        QTest::addRow("Нет") << "Нет" << false;
        QTest::addRow("Esc") << "" << false;
    }

    // The window is a real one, but its box is answered through the seam, so the call returns at
    // once with the answer.
    void window_asks_whether_the_first_line_is_a_point()
    {
        QFETCH(QString, answer);
        QFETCH(bool, point);
        TfMain window;
        MessageBoxAnswers boxes;
        // Esc needs its own call: answer() with an empty text would press the default button
        // instead.
        if (answer.isEmpty())
            boxes.answerEscape();
        else
            boxes.answer(answer);
        QCOMPARE(window.firstLineIsPoint("Пункт1 100 200 300"), point);
        QCOMPARE(boxes.seen().size(), 1);
        const SeenBox seen = boxes.seen().first();
        QCOMPARE(seen.text, QStringLiteral("Первая строка файла читается как точка: «Пункт1 100 200 300». "
                                           "Считать её точкой? «Нет» — она заголовок, как прежде."));
        QCOMPARE(seen.title, QStringLiteral("korvala"));
        // describe() sorts the captions, so this order says nothing about the places of the
        // buttons in the box.
        QCOMPARE(seen.buttons, (QStringList{"Да", "Нет"}));
        // Esc counts as "Нет", which keeps the line a header as before.
        QCOMPARE(seen.escapeButton, QStringLiteral("Нет"));
    }

    // The question's reason is the constructor's default, OtherShape. For it the window opens the
    // dialog directly, without asking first in a box.
    void window_opens_the_dialog_for_a_file_of_another_shape()
    {
        Question file(SemicolonFile);
        TfMain window;
        MessageBoxAnswers boxes;
        PointFormatDialogAnswers answers;
        answers.answerWith(QStringLiteral("ОК"));
        const std::optional<PointFormatChoice> choice = window.choosePointFormat(file.question);
        // An answerer with no answers queued: a box would be dismissed, but it would also be
        // recorded here.
        QVERIFY(boxes.seen().isEmpty());
        QCOMPARE(answers.seen(), 1);
        QVERIFY(choice);
        QCOMPARE(choice->format, *file.question.detection.format);
    }

    void window_offers_the_order_a_header_names_data()
    {
        QTest::addColumn<QString>("answer");  // empty: Esc
        QTest::addColumn<bool>("dialog");
        QTest::addRow("Да opens the dialog") << "Да" << true;
        QTest::addRow("Нет reads as ever") << "Нет" << false;
        QTest::addRow("Esc reads as ever") << "" << false;
    }

    // The file can be read as before, so the window first asks in a box. Only "Да" leads to the
    // dialog, which then starts from the reading the header suggests.
    void window_offers_the_order_a_header_names()
    {
        QFETCH(QString, answer);
        QFETCH(bool, dialog);
        Question file(QStringLiteral("Name E N Z\nP1 412345.120 7012345.678 123.456\nP2 412340.500 7012350.000 "
                                     "124.000"),
                      FormatQuestionReason::DoubtfulAsEver);
        QVERIFY(file.question.detection.format);
        // The constructor runs detection but adds no warnings, so the test builds the one for a
        // header by hand and adds it before the window sees the question.
        korvala::ReadingWarning header;
        header.kind = korvala::ReadingWarning::Kind::HeaderNamesColumns;
        header.lines = {0};
        header.text = "Name E N Z";
        header.columns = file.question.detection.format->columns;
        header.otherReading = file.question.detection.format;
        file.question.warnings.push_back(header);
        TfMain window;
        MessageBoxAnswers boxes;
        if (answer.isEmpty())
            boxes.answerEscape();
        else
            boxes.answer(answer);
        PointFormatDialogAnswers answers;
        QString shownOrder;
        QString shownFirstRow;
        QString shownNote;
        // Notes what the dialog shows before OK closes it. With "Нет" or Esc the handler is not
        // called.
        answers.answerWith(QStringLiteral("ОК"), [&](PointFormatDialog& shown) {
            shownOrder = control<QLineEdit>(shown, "columnOrder")->text();
            shownFirstRow = rowOf(control<QTableWidget>(shown, "points"), 0).join(QLatin1Char('|'));
            shownNote = control<QLabel>(shown, "problem")->text();
        });
        const std::optional<PointFormatChoice> choice = window.choosePointFormat(file.question);
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().text,
                 QStringLiteral("Файл читается как прежде: P N E Z (имя, X, Y, Z), но, возможно, значит другое:\n"
                                "Строка 1: заголовок «Name E N Z» называет столбцы в порядке P E N Z (имя, Y, X, Z), а "
                                "файл читается как P N E Z (имя, X, Y, Z).\n\n"
                                "Открыть «Формат файла точек» с прочтением P E N Z (имя, Y, X, Z), точки со строки 2? "
                                "«Нет» — читать как прежде."));
        QCOMPARE(boxes.seen().first().buttons, (QStringList{"Да", "Нет"}));
        QCOMPARE(answers.seen(), dialog ? 1 : 0);
        // Declining gives no choice, which stands for reading the file as before.
        QCOMPARE(choice.has_value(), dialog);
        if (!dialog)
            return;
        QCOMPARE(shownOrder, QStringLiteral("PENZ"));
        // The first number in the file is the easting, so 412345.120 is Y and the table shows
        // 7012345.678 ahead of it as X.
        QCOMPARE(shownFirstRow, QStringLiteral("P1|7012345.678|412345.120|123.456|"));
        QCOMPARE(shownNote, QStringLiteral("Файл читается как прежде: P N E Z (имя, X, Y, Z). Ниже показано "
                                           "предложенное прочтение: «ОК» читает файл по нему, «Отмена» — как прежде."));
        QCOMPARE(choice->format, *file.question.detection.format);
    }

    void window_words_every_reading_warning_data()
    {
        using Kind = korvala::ReadingWarning::Kind;
        // The kind goes through the data table as a number and is turned back into the enum by the
        // test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("first");  // the first line, 1-based; the others follow it
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("columns");  // order letters
        QTest::addColumn<int>("column");       // 0-based
        QTest::addColumn<QString>("expected");

        // One line and several lines need different verb forms in Russian, so several kinds have a
        // row for each.
        QTest::addRow("preamble, a line") << int(Kind::Preamble) << 1 << 1 << ""
                                          << "" << 0 << "Строка 1: стоит перед точками и не заголовок — не прочитана.";
        QTest::addRow("preamble, lines") << int(Kind::Preamble) << 1 << 2 << ""
                                         << "" << 0
                                         << "Строки 1, 2: стоят перед точками и не заголовок — не прочитаны.";
        QTest::addRow("header names the columns")
            << int(Kind::HeaderNamesColumns) << 1 << 1 << "Имя Y X H"
            << "PENZ" << 0
            << "Строка 1: заголовок «Имя Y X H» называет столбцы в порядке P E N Z (имя, Y, X, Z), а файл читается "
               "как P N E Z (имя, X, Y, Z).";
        QTest::addRow("more words than the header")
            << int(Kind::MoreWordsThanHeader) << 2 << 2 << "Name X Y Z"
            << "" << 0
            << "Строки 2, 3: слов больше, чем называет заголовок «Name X Y Z»: последние три прочитаны как X Y Z, "
               "остальные — как имя.";
        QTest::addRow("a name ends in a number")
            << int(Kind::NumberEndsName) << 2 << 1 << "P1 17"
            << "" << 0
            << "Строка 2: имя оканчивается числом («P1 17») — возможно, это ещё один столбец, а не часть имени.";
        QTest::addRow("names end in a number")
            << int(Kind::NumberEndsName) << 2 << 3 << "P1 17"
            << "" << 0
            << "Строки 2, 3, 4: имена оканчиваются числом («P1 17») — возможно, это ещё один столбец, а не часть "
               "имени.";
        QTest::addRow("no name") << int(Kind::NoName) << 5 << 2 << ""
                                 << "" << 0
                                 << "Строки 5, 6: только три числа — прочитаны как X Y Z точки без имени, хотя у "
                                    "других точек имена есть.";
        QTest::addRow("control bytes") << int(Kind::ControlBytes) << 3 << 1 << ""
                                       << "" << 0
                                       << "Строка 3: управляющие символы (коды меньше 32, кроме табуляции) — "
                                          "прочитаны как пробелы или оставлены в поле.";
        QTest::addRow("columns assumed")
            << int(Kind::ColumnsAssumed) << 2 << 1 << ""
            << "PNEZD" << 0
            << "Строка 2: заголовка с именами столбцов нет — порядок P N E Z D (имя, X, Y, Z, код) принят по этой "
               "строке.";
        // Column 0 is shown as 1, like the line numbers. The order has a dash for it, so it is not
        // read.
        QTest::addRow("a text column unread")
            << int(Kind::TextColumnUnread) << 2 << 1 << "Пункт"
            << "-NEZ" << 0
            << "Строка 2: столбец 1 («Пункт») — текст, который не читается, а точки названы по порядку 1, 2, 3, … — "
               "возможно, это их имена.";
        // A header of 150 characters is quoted with its first 80 and an ellipsis, so one long line
        // cannot swell the box.
        QTest::addRow("a long header cut")
            << int(Kind::MoreWordsThanHeader) << 2 << 1 << QString(150, QLatin1Char('H')) << "" << 0
            << "Строка 2: слов больше, чем называет заголовок «" + QString(80, QLatin1Char('H'))
                   + "…»: последние три прочитаны как X Y Z, остальные — как имя.";
        // The sixty lines are 10 to 69. The first fifty, 10 to 59, are listed and the other 10 are
        // counted.
        QStringList fifty;
        for (int line = 10; line < 60; ++line)
            fifty.append(QString::number(line));
        QTest::addRow("sixty lines: fifty listed")
            << int(Kind::ControlBytes) << 10 << 60 << ""
            << "" << 0
            << "Строки " + fifty.join(", ")
                   + " и ещё 10: управляющие символы (коды меньше 32, кроме табуляции) — прочитаны как пробелы или "
                     "оставлены в поле.";
    }

    void window_words_every_reading_warning()
    {
        QFETCH(int, kind);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(QString, columns);
        QFETCH(int, column);
        QFETCH(QString, expected);
        korvala::ReadingWarning warning;
        warning.kind = static_cast<korvala::ReadingWarning::Kind>(kind);
        // The rows count lines from 1 and the warning from 0: first 2 and count 3 give 1, 2 and 3,
        // shown again as 2, 3, 4.
        for (int i = 0; i < count; ++i)
            warning.lines.push_back(static_cast<std::size_t>(first - 1 + i));
        warning.text = text.toStdString();
        // Left at its default when the row has no order. Otherwise the letters must form a valid
        // order, as the result is used without a check.
        if (!columns.isEmpty())
            warning.columns = *korvala::parseColumnOrder(columns.toStdString());
        warning.column = static_cast<std::size_t>(column);
        PointFileWarnings warnings;
        warnings.reading = {warning};
        TfMain window;
        MessageBoxAnswers boxes;
        // Queued before the call, because the box is answered at once while showWarnings() runs.
        // Without a text this presses the default button.
        boxes.answer();
        window.showWarnings(warnings);
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().text, expected);
        // Reading warnings get no details, even in the row with sixty lines: those left out are
        // counted and not listed elsewhere.
        QCOMPARE(boxes.seen().first().detailedText, QString());
    }

    // However often a name repeats, the box and its details list fifty of
    // its lines; the details hold every name.
    void window_lists_fifty_lines_of_a_repeated_name_data()
    {
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<int>("boxNames");      // names listed in the box
        QTest::addColumn<int>("detailsNames");  // in its details; 0: no details
        // Most of this name's lines are left out, yet there are no details: they appear when names
        // are left out, not lines.
        QTest::addRow("a name on 20000 lines") << 1 << 20000 << 1 << 0;
        // Ten names do not fit the box, so the details list all sixty, still with fifty lines
        // each.
        QTest::addRow("sixty names on sixty lines each") << 60 << 60 << 50 << 60;
    }

    void window_lists_fifty_lines_of_a_repeated_name()
    {
        QFETCH(int, names);
        QFETCH(int, repeats);
        QFETCH(int, boxNames);
        QFETCH(int, detailsNames);
        PointFileWarnings warnings;
        QStringList expected;
        for (int n = 0; n < names; ++n) {
            korvala::DuplicateName duplicate{"P" + std::to_string(n), {}};
            QStringList numbers;
            for (int i = 0; i < repeats; ++i) {
                duplicate.lines.push_back(static_cast<std::size_t>(i * names + n));
                if (i < 50)
                    numbers.append(QString::number(i * names + n + 1));
            }
            warnings.duplicateNames.push_back(std::move(duplicate));
            // Expects the first fifty line numbers and the count of the rest, 19950 or 10 in the
            // two rows. Both rows repeat a name more than fifty times, so this part is always
            // there.
            expected.append(QStringLiteral("P%1 (строки %2 и ещё %3)")
                                .arg(QString::number(n), numbers.join(", "), QString::number(repeats - 50)));
        }
        // Builds the expected text for a given number of names. The box and the details share it:
        // with 50 of 60 names it ends in "и ещё 10", with 60 it has no such ending.
        const auto listing = [&](int listed) {
            QStringList items = expected.mid(0, listed);
            if (listed < names)
                items.append(QStringLiteral("и ещё %1").arg(names - listed));
            return "Повторяющиеся имена точек: " + items.join("; ");
        };
        TfMain window;
        MessageBoxAnswers boxes;
        boxes.answer();
        window.showWarnings(warnings);
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().text, listing(boxNames));
        // A row with 0 expects empty details, not a listing of no names.
        QCOMPARE(boxes.seen().first().detailedText, detailsNames ? listing(detailsNames) : QString());
    }

    // The reading's warnings come first, then the names, then the lines
    // left out.
    void window_shows_reading_warnings_before_the_others()
    {
        PointFileWarnings warnings;
        korvala::ReadingWarning control;
        control.kind = korvala::ReadingWarning::Kind::ControlBytes;
        control.lines = {2};
        // Starts as a copy of the first warning; the kind and the lines are then replaced.
        korvala::ReadingWarning noName = control;
        noName.kind = korvala::ReadingWarning::Kind::NoName;
        noName.lines = {4};
        warnings.reading = {control, noName};
        warnings.duplicateNames = {{"P1", {1, 6}}};
        // Only the line and its text are set, so the expected words for it come from the default
        // fault.
        BadLine bad{9, "bad"};
        warnings.skippedLines = {bad};
        TfMain window;
        MessageBoxAnswers boxes;
        boxes.answer();
        window.showWarnings(warnings);
        QCOMPARE(boxes.seen().size(), 1);
        // Warnings of the reading follow one another line by line, while a blank line parts them
        // from the names and those from the skipped lines. The indexes 2, 4, 1, 6 and 9 are shown
        // as 3, 5, 2, 7 and 10.
        QCOMPARE(boxes.seen().first().text,
                 QStringLiteral("Строка 3: управляющие символы (коды меньше 32, кроме табуляции) — прочитаны как "
                                "пробелы или оставлены в поле.\n"
                                "Строка 5: только три числа — прочитаны как X Y Z точки без имени, хотя у других точек "
                                "имена есть.\n\n"
                                "Повторяющиеся имена точек: P1 (строки 2, 7)\n\n"
                                "Пропущено ошибочных строк: 1\n"
                                "строка 10: «bad» — строка не оканчивается тремя числами"));
    }

    // Each cut name with its line, fifty in the box and all in its details,
    // and the width that keeps them whole, or most of them past 32.
    void window_lists_the_names_cut_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("longest");
        QTest::addColumn<QString>("advice");
        // The longest name has 10 characters, which the width can be set to, so the advice
        // promises to keep the names whole.
        QTest::addRow("one, of 10") << 1 << 10 << QStringLiteral("«Ширина имени» 10 сохранит их целиком.");
        // 40 is past the limit of 32, so the advice offers 32 and promises most of the names.
        QTest::addRow("sixty, up to 40") << 60 << 40
                                         << QStringLiteral("«Ширина имени» 32 сохранит большую часть из них.");
    }

    void window_lists_the_names_cut()
    {
        QFETCH(int, count);
        QFETCH(int, longest);
        QFETCH(QString, advice);
        PointFileWarnings warnings;
        warnings.cuts.width = 8;
        // Set apart from the names, which are 10 characters long in both rows. The advice must
        // follow this number and not the names listed.
        warnings.cuts.longest = static_cast<std::size_t>(longest);
        QStringList all;
        for (int i = 1; i <= count; ++i) {
            const std::string number = std::to_string(1000 + i);
            // The last value is the length kept, in bytes: "Опора-10" has 8 characters, the width,
            // but 13 bytes in UTF-8, as its five Cyrillic letters take two each.
            warnings.cuts.names.push_back({std::size_t(i), "Опора-" + number, ("Опора-" + number.substr(0, 2)).size()});
            // For i = 1 this is "строка 2: «Опора-1001» → «Опора-10»": the line index i is shown
            // as i + 1.
            all.append(QStringLiteral("строка %1: «Опора-%2» → «Опора-%3»")
                           .arg(i + 1)
                           .arg(QString::fromStdString(number), QString::fromStdString(number.substr(0, 2))));
        }
        const QString head = QStringLiteral("Имена точек, обрезанные до 8 знаков: %1\n").arg(count);
        // The box shows the heading, up to fifty names, the count of the rest if there are any,
        // and the advice last.
        const QString listed = head + all.mid(0, 50).join(QLatin1Char('\n'))
                               + (count > 50 ? QStringLiteral("\nи ещё %1").arg(count - 50) : QString())
                               + QLatin1Char('\n') + advice;
        TfMain window;
        MessageBoxAnswers boxes;
        boxes.answer();
        window.showWarnings(warnings);
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().text, listed);
        // The details exist only when names were left out of the box, and then repeat the heading
        // and the advice around the full list.
        QCOMPARE(boxes.seen().first().detailedText,
                 count > 50 ? head + all.join(QLatin1Char('\n')) + QLatin1Char('\n') + advice : QString());
    }

    void window_shows_the_warnings_data()
    {
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");  // empty: the text holds everything

        const QString duplicates =
            QStringLiteral("Повторяющиеся имена точек: P1 (строки 2, 7); Пункт (строки 3, 4, 9)");
        QTest::addRow("duplicate names and two skipped lines")
            << 2
            << duplicates
                   + QStringLiteral("\n\nПропущено ошибочных строк: 2\n"
                                    "строка 11: «bad 1» — полей 1, ожидалось 4\n"
                                    "строка 12: «bad 2» — полей 2, ожидалось 4")
            << QString();
        // Both texts start alike and grow together in the loop: `all` takes sixty lines for the
        // details, `listed` the first fifty for the box.
        QString listed = duplicates + QStringLiteral("\n\nПропущено ошибочных строк: 60");
        QString all = listed;
        for (int i = 1; i <= 60; ++i) {
            // The second marker stands twice and is replaced in both places, so line i + 10 has
            // the text "bad i" and i fields.
            const QString line = QStringLiteral("\nстрока %1: «bad %2» — полей %2, ожидалось 4").arg(i + 10).arg(i);
            all += line;
            if (i <= 50)
                listed += line;
        }
        // Only the box ends in the count of the ten left out; the details need none.
        QTest::addRow("sixty skipped lines") << 60 << listed + QStringLiteral("\nи ещё 10") << all;
    }

    void window_shows_the_warnings()
    {
        QFETCH(int, skipped);
        QFETCH(QString, text);
        QFETCH(QString, details);
        PointFileWarnings warnings;
        warnings.duplicateNames = {{"P1", {1, 6}}, {"Пункт", {2, 3, 8}}};
        for (int i = 1; i <= skipped; ++i) {
            // Index i + 9 is shown as line i + 10, so the skipped lines start at 11 for i = 1.
            BadLine bad{std::size_t(i + 9), "bad " + std::to_string(i)};
            // This fault makes the message compare the number of fields with the number expected,
            // which is why both are set.
            bad.fault = BadLine::Fault::Fields;
            bad.fields = static_cast<std::size_t>(i);
            bad.expected = 4;
            warnings.skippedLines.push_back(bad);
        }
        TfMain window;
        MessageBoxAnswers boxes;
        boxes.answer();
        window.showWarnings(warnings);
        QCOMPARE(boxes.seen().size(), 1);
        const SeenBox seen = boxes.seen().first();
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.detailedText, details);
        QCOMPARE(seen.title, QStringLiteral("korvala"));
        QVERIFY(seen.buttons.contains(QStringLiteral("&OK")));

        // Nothing to say, no box.
        window.showWarnings({});
        // The answerer records any box it sees, expected or not, so a count that stays at 1 proves
        // that no second one opened.
        QCOMPARE(boxes.seen().size(), 1);
    }
};

// Supplies main() with the application object that widgets need before they are built. The class
// is declared in a .cpp file, so its generated meta-object code has to be included after it.
QTEST_MAIN(PointFormatDialogTest)
#include "point_format_dialog_test.moc"
