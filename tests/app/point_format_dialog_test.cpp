// The point format dialog and the window's questions about a point file,
// under Qt Test on the offscreen platform; every dialog and box is answered
// through its seam.
#include "app/point_format_dialog.h"

#include "app/tf_main.h"
#include "points/english_reasons.h"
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
    std::vector<std::string> text;
    std::vector<std::string_view> lines;
    PointFormatQuestion question;

    explicit Question(const QString& fileText, FormatQuestionReason reason = FormatQuestionReason::OtherShape)
    {
        for (const QString& line : fileText.split(QLatin1Char('\n')))
            text.push_back(line.toStdString());
        lines.assign(text.begin(), text.end());
        question.reason = reason;
        question.fileName = "points.txt";
        question.lines = &lines;
        question.detection = korvala::detectPointFileFormat(lines);
    }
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
    QStringList lines{QStringLiteral("Имя;X;Y;Z")};
    for (int i = 1; i <= points; ++i)
        lines.append(QStringLiteral("P%1;%2,5;%3,25;%4,125").arg(i).arg(7012300 + i).arg(412300 + i).arg(100 + i));
    lines[4] = QStringLiteral("P4;7012304,5;412304,25");
    lines[8] = QStringLiteral("P8;7012308,5;abc;108,125");
    return lines.join(QLatin1Char('\n'));
}

template <typename T> T* control(QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

QStringList rowOf(const QTableWidget* table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* item = table->item(row, column);
        cells.append(item ? item->text() : QString());
    }
    return cells;
}

QStringList rowsOf(const QTableWidget* table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows.append(rowOf(table, row).join(QLatin1Char('|')));
    return rows;
}

QStringList roleTexts(QWidget& dialog)
{
    QStringList texts;
    for (int i = 1; auto* combo = control<QComboBox>(dialog, ("column" + std::to_string(i)).c_str()); ++i)
        texts.append(combo->currentText());
    return texts;
}

bool okEnabled(QWidget& dialog)
{
    return control<QPushButton>(dialog, "ok")->isEnabled();
}

// Works the dialog as a user would, one step after another: "order=PENZ"
// types into the order field, "separator=…", "mark=…" and "columnN=…" pick
// a combo's item by its text, "first=N" sets the first point line.
void edit(QWidget& dialog, const QStringList& steps)
{
    for (const QString& step : steps) {
        const qsizetype equals = step.indexOf(QLatin1Char('='));
        const QString key = step.left(equals);
        const QString value = step.mid(equals + 1);
        if (key == QLatin1String("order")) {
            auto* order = control<QLineEdit>(dialog, "columnOrder");
            order->selectAll();
            QTest::keyClick(order, Qt::Key_Delete);
            QTest::keyClicks(order, value);
        } else if (key == QLatin1String("first")) {
            control<QSpinBox>(dialog, "firstDataLine")->setValue(value.toInt());
        } else {
            const char* name = key == QLatin1String("separator") ? "separator"
                               : key == QLatin1String("mark")    ? "decimalMark"
                                                                 : nullptr;
            const std::string column = key.toStdString();
            auto* combo = control<QComboBox>(dialog, name ? name : column.c_str());
            QVERIFY2(combo, qPrintable(key));
            const int index = combo->findText(value);
            QVERIFY2(index >= 0, qPrintable(step));
            combo->setCurrentIndex(index);
        }
    }
}

}  // namespace

class PointFormatDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { korvala::setUpApplication("/opt/korvala/bin/korvala"); }

    void shows_what_detection_found_and_the_points_it_gives()
    {
        Question file(SemicolonFile);
        PointFormatDialog dialog(file.question);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Формат файла точек"));
        QCOMPARE(control<QComboBox>(dialog, "separator")->currentText(), QStringLiteral("точка с запятой"));
        QCOMPARE(control<QComboBox>(dialog, "decimalMark")->currentText(), QStringLiteral("запятая"));
        QCOMPARE(control<QSpinBox>(dialog, "firstDataLine")->value(), 2);
        QCOMPARE(control<QLineEdit>(dialog, "columnOrder")->text(), QStringLiteral("PNEZD"));
        QCOMPARE(roleTexts(dialog), (QStringList{"Имя", "X (север)", "Y (восток)", "Отметка", "Код"}));
        // One reading only: nothing to choose between.
        QVERIFY(!control<QComboBox>(dialog, "reading"));
        QCOMPARE(rowsOf(control<QTableWidget>(dialog, "points")),
                 (QStringList{"P1|7012345.678|412345.120|123.456|опора", "P2|7012350.000|412340.500|124.000|",
                              "P3|7012360.250|412330.750|125.500|угол"}));
        QCOMPARE(control<QLabel>(dialog, "counts")->text(),
                 QStringLiteral("Точек: 3. Строк до точек: 1. Комментариев: 0, пустых строк: 0. Ошибочных строк: 0."));
        QCOMPARE(control<QTableWidget>(dialog, "badLines")->rowCount(), 0);
        QVERIFY(okEnabled(dialog));
    }

    void table_follows_every_change_of_the_settings_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("firstRow");  // empty: no points
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("badLines");
        QTest::addColumn<bool>("ok");

        const QString detected = QStringLiteral("P1|7012345.678|412345.120|123.456|опора");
        const QString swapped = QStringLiteral("P1|412345.120|7012345.678|123.456|опора");
        QTest::addRow("order typed with the easting first")
            << QStringList{"order=PENZD"} << "PENZD" << swapped << 3 << 0 << true;
        QTest::addRow("order typed in lower case with blanks")
            << QStringList{"order=p e n z d"} << "p e n z d" << swapped << 3 << 0 << true;
        QTest::addRow("axes swapped in their column combos")
            << QStringList{"column2=Y (восток)", "column3=X (север)"} << "PENZD" << swapped << 3 << 0 << true;
        QTest::addRow("code column not read") << QStringList{"column5=Не читать"} << "PNEZ-"
                                              << QStringLiteral("P1|7012345.678|412345.120|123.456|") << 3 << 0 << true;
        // Refused orders keep the last reading in sight and take no OK.
        QTest::addRow("a role twice") << QStringList{"order=PNNZD"} << "PNNZD" << detected << 3 << 0 << false;
        QTest::addRow("a letter of no role") << QStringList{"order=PNEQZ"} << "PNEQZ" << detected << 3 << 0 << false;
        QTest::addRow("no order") << QStringList{"order="} << "" << detected << 3 << 0 << false;
        QTest::addRow("one combo made a second X")
            << QStringList{"column3=X (север)"} << "PNNZD" << detected << 3 << 0 << false;
        QTest::addRow("a column more than the lines have")
            << QStringList{"order=PNEZD-"} << "PNEZD-" << QString() << 0 << 3 << false;
        QTest::addRow("decimal point") << QStringList{"mark=точка"} << "PNEZD" << QString() << 0 << 3 << false;
        QTest::addRow("comma as separator")
            << QStringList{"separator=запятая"} << "PNEZD" << QString() << 0 << 3 << false;
        QTest::addRow("points from line 3") << QStringList{"first=3"} << "PNEZD"
                                            << QStringLiteral("P2|7012350.000|412340.500|124.000|") << 2 << 0 << true;
        QTest::addRow("points from past the last line: the last")
            << QStringList{"first=99"} << "PNEZD" << QStringLiteral("P3|7012360.250|412330.750|125.500|угол") << 1 << 0
            << true;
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
        QCOMPARE(table->rowCount() ? rowOf(table, 0).join(QLatin1Char('|')) : QString(), firstRow);
        QCOMPARE(dialog.reading().pointCount, std::size_t(points));
        QCOMPARE(control<QTableWidget>(dialog, "badLines")->rowCount(), badLines);
        QCOMPARE(okEnabled(dialog), ok);
        QCOMPARE(dialog.format().has_value(), !control<QLabel>(dialog, "orderNote")->text().startsWith("Порядок"));
        // Why OK is refused is said.
        QCOMPARE(control<QLabel>(dialog, "status")->text().isEmpty(), ok);
    }

    void combos_follow_the_typed_order()
    {
        Question file(SemicolonFile);
        PointFormatDialog dialog(file.question);
        edit(dialog, {"order=E-PNZ"});
        QCOMPARE(roleTexts(dialog), (QStringList{"Y (восток)", "Не читать", "Имя", "X (север)", "Отметка"}));
        edit(dialog, {"order=PNEZ"});
        QCOMPARE(roleTexts(dialog), (QStringList{"Имя", "X (север)", "Y (восток)", "Отметка"}));
    }

    void bad_lines_are_listed_and_hold_ok_until_skipped()
    {
        Question file(raggedFile());
        QVERIFY2(file.question.detection.format, englishProblem(file.question.detection.why).c_str());
        PointFormatDialog dialog(file.question);
        QCOMPARE(rowsOf(control<QTableWidget>(dialog, "badLines")),
                 (QStringList{"5|P4;7012304,5;412304,25|полей 3, ожидалось 4",
                              "9|P8;7012308,5;abc;108,125|«abc» — не число (Y)"}));
        QVERIFY(control<QLabel>(dialog, "counts")->text().contains(QStringLiteral("Ошибочных строк: 2.")));
        QCOMPARE(dialog.reading().pointCount, std::size_t(23));
        auto* skip = control<QCheckBox>(dialog, "skipBadLines");
        QVERIFY(!skip->isChecked());
        QVERIFY(!okEnabled(dialog));
        QVERIFY(control<QLabel>(dialog, "status")->text().contains(QStringLiteral("Пропустить ошибочные строки")));
        skip->setChecked(true);
        QVERIFY(okEnabled(dialog));
        QVERIFY(control<QLabel>(dialog, "status")->text().isEmpty());
        skip->setChecked(false);
        QVERIFY(!okEnabled(dialog));
    }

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
        PointFormatDialog dialog(file.question, nullptr, 0);
        QSignalSpy shown(&dialog, &PointFormatDialog::readingShown);
        QVERIFY(dialog.isReading());
        QCOMPARE(rowOf(control<QTableWidget>(dialog, "points"), 0).first(), QStringLiteral("P1"));
        QCOMPARE(control<QLabel>(dialog, "counts")->text(), QStringLiteral("Файл читается…"));
        QVERIFY(!okEnabled(dialog));
        control<QCheckBox>(dialog, "skipBadLines")->setChecked(true);
        QVERIFY(!okEnabled(dialog));
        QVERIFY(shown.wait());
        QVERIFY(!dialog.isReading());
        QVERIFY(control<QLabel>(dialog, "counts")->text().startsWith(QStringLiteral("Точек: 23.")));
        QCOMPARE(control<QTableWidget>(dialog, "badLines")->rowCount(), 2);
        QVERIFY(okEnabled(dialog));

        // Changes while it reads: only the last settings' reading is shown.
        edit(dialog, {"mark=точка", "mark=запятая", "order=PENZ"});
        QVERIFY(dialog.isReading());
        QCOMPARE(rowOf(control<QTableWidget>(dialog, "points"), 0).join(QLatin1Char('|')),
                 QStringLiteral("P1|412301.250|7012301.500|101.125|"));
        while (dialog.isReading())
            QVERIFY(shown.wait());
        QCOMPARE(dialog.reading().pointCount, std::size_t(23));
        QCOMPARE(rowOf(control<QTableWidget>(dialog, "points"), 0).join(QLatin1Char('|')),
                 QStringLiteral("P1|412301.250|7012301.500|101.125|"));
        QVERIFY(okEnabled(dialog));
    }

    void dialog_closed_while_it_reads_waits_for_its_reader()
    {
        Question file(raggedFile(20000));
        {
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

        QTest::addRow("OK") << SemicolonFile << false << "ОК" << true;
        QTest::addRow("Cancel") << SemicolonFile << false << "Отмена" << false;
        QTest::addRow("closed") << SemicolonFile << false << "" << false;
        QTest::addRow("OK while bad lines remain") << raggedFile() << false << "ОК" << false;
        QTest::addRow("OK with bad lines skipped") << raggedFile() << true << "ОК" << true;
    }

    void answers()
    {
        QFETCH(QString, file);
        QFETCH(bool, skip);
        QFETCH(QString, button);
        QFETCH(bool, chosen);
        Question question(file);
        PointFormatDialogAnswers answers;
        answers.answer([&](PointFormatDialog& dialog) {
            QVERIFY(!dialog.isVisible());
            control<QCheckBox>(dialog, "skipBadLines")->setChecked(skip);
            if (!button.isEmpty())
                PointFormatDialogAnswers::click(dialog, button);
        });
        const std::optional<PointFormatChoice> choice = korvala::askPointFormat(nullptr, question.question);
        QCOMPARE(answers.seen(), 1);
        QCOMPARE(choice.has_value(), chosen);
        if (!choice)
            return;
        QCOMPARE(choice->format, *question.question.detection.format);
        QCOMPARE(choice->skipBadLines, skip);
    }

    // An instrument's file: its words say all, nothing to set; the station
    // line is counted, the points shown.
    void shows_a_gsi_file_with_nothing_to_set()
    {
        Question file(QStringLiteral("110001+0000ST01 84..00+00000000 85..00+00000000 86..00+00001500\n"
                                     "110002+0000A101 81..00+05158360 82..00+61234560 83..00+00001234\n"
                                     "*110003+000000000000B202 81..06-0000000051583601 82..00+0000000061234560 "
                                     "83..00+0000000000001234 71....+00000000000fence"));
        PointFormatDialogAnswers answers;
        QString note, counts;
        QStringList points;
        bool settable = false;
        answers.answerWith(QStringLiteral("ОК"), [&](PointFormatDialog& dialog) {
            note = control<QLabel>(dialog, "problem")->text();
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
        Question file(QStringLiteral("110001+000000P1 81..00+00001000 82..00+00002000 83..00+00003000\n"
                                     "110002+000000P2 81..00+00001000 82..00+00002000 83..10+--------\n"
                                     "*110003+00000000000000P3 81..10+00000000000----- 82..00+0000000000002000 "
                                     "83..00+0000000000003000\n"
                                     "110004+000000P4 81..00+00001000 82..10+-------- 83..00+00003000\n"
                                     "110005+000000P5 83..10+--------"));
        QVERIFY2(file.question.detection.format, englishProblem(file.question.detection.why).c_str());
        PointFormatDialog dialog(file.question);
        QCOMPARE(rowsOf(control<QTableWidget>(dialog, "badLines")),
                 (QStringList{QStringLiteral("2|%1|отметка не измерена («83..10+--------»)")
                                  .arg(QString::fromStdString(file.text[1])),
                              QStringLiteral("3|%1|координата Y не измерена («81..10+00000000000-----»)")
                                  .arg(QString::fromStdString(file.text[2])),
                              QStringLiteral("4|%1|координата X не измерена («82..10+--------»)")
                                  .arg(QString::fromStdString(file.text[3])),
                              QStringLiteral("5|%1|нет слова 82").arg(QString::fromStdString(file.text[4]))}));
        QCOMPARE(dialog.reading().pointCount, std::size_t(1));
    }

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
        expected.firstDataLine = 1;
        expected.columns = {ColumnRole::Name, ColumnRole::Easting, ColumnRole::Northing, ColumnRole::Elevation,
                            ColumnRole::Ignored};
        QCOMPARE(choice->format, expected);
        QVERIFY(!choice->skipBadLines);
    }

    void either_reading_of_an_ambiguous_file_can_be_chosen()
    {
        Question file(AmbiguousFile);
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
        const QString grouped = QStringLiteral("P1 100|5200.000|5300.000|5.000|");
        const QString decimal = QStringLiteral("P1|100.500|200.500|300.500|");
        const auto* table = control<QTableWidget>(dialog, "points");
        QCOMPARE(rowOf(table, 0).join(QLatin1Char('|')), grouped);

        readings->setCurrentIndex(1);
        QCOMPARE(control<QComboBox>(dialog, "separator")->currentText(), QStringLiteral("пробелы"));
        QCOMPARE(control<QComboBox>(dialog, "decimalMark")->currentText(), QStringLiteral("запятая"));
        QCOMPARE(rowOf(table, 0).join(QLatin1Char('|')), decimal);
        QCOMPARE(*dialog.format(), dialog.readings()[1]);

        // The settings changed by hand back to the first reading select it.
        edit(dialog, {"separator=запятая"});
        QCOMPARE(readings->currentIndex(), -1);
        edit(dialog, {"mark=точка"});
        QCOMPARE(readings->currentIndex(), 0);
        QCOMPARE(rowOf(table, 0).join(QLatin1Char('|')), grouped);
        QVERIFY(okEnabled(dialog));
    }

    void without_a_format_starts_from_the_usual_shape_and_says_why()
    {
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

    void window_asks_whether_the_first_line_is_a_point()
    {
        QFETCH(QString, answer);
        QFETCH(bool, point);
        TfMain window;
        MessageBoxAnswers boxes;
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
        QCOMPARE(seen.buttons, (QStringList{"Да", "Нет"}));
        QCOMPARE(seen.escapeButton, QStringLiteral("Нет"));
    }

    void window_opens_the_dialog_for_a_file_of_another_shape()
    {
        Question file(SemicolonFile);
        TfMain window;
        MessageBoxAnswers boxes;
        PointFormatDialogAnswers answers;
        answers.answerWith(QStringLiteral("ОК"));
        const std::optional<PointFormatChoice> choice = window.choosePointFormat(file.question);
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

    void window_offers_the_order_a_header_names()
    {
        QFETCH(QString, answer);
        QFETCH(bool, dialog);
        Question file(QStringLiteral("Name E N Z\nP1 412345.120 7012345.678 123.456\nP2 412340.500 7012350.000 "
                                     "124.000"),
                      FormatQuestionReason::DoubtfulAsEver);
        QVERIFY(file.question.detection.format);
        TfMain window;
        MessageBoxAnswers boxes;
        if (answer.isEmpty())
            boxes.answerEscape();
        else
            boxes.answer(answer);
        PointFormatDialogAnswers answers;
        QString shownOrder;
        QString shownFirstRow;
        answers.answerWith(QStringLiteral("ОК"), [&](PointFormatDialog& shown) {
            shownOrder = control<QLineEdit>(shown, "columnOrder")->text();
            shownFirstRow = rowOf(control<QTableWidget>(shown, "points"), 0).join(QLatin1Char('|'));
        });
        const std::optional<PointFormatChoice> choice = window.choosePointFormat(file.question);
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().text,
                 QStringLiteral("Заголовок «Name E N Z» называет столбцы в порядке P E N Z, а файл читается как "
                                "P N E Z (имя, X, Y, Z). Открыть «Формат файла точек», чтобы выбрать порядок?"));
        QCOMPARE(boxes.seen().first().buttons, (QStringList{"Да", "Нет"}));
        QCOMPARE(answers.seen(), dialog ? 1 : 0);
        QCOMPARE(choice.has_value(), dialog);
        if (!dialog)
            return;
        QCOMPARE(shownOrder, QStringLiteral("PENZ"));
        QCOMPARE(shownFirstRow, QStringLiteral("P1|7012345.678|412345.120|123.456|"));
        QCOMPARE(choice->format, *file.question.detection.format);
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
        QString listed = duplicates + QStringLiteral("\n\nПропущено ошибочных строк: 60");
        QString all = listed;
        for (int i = 1; i <= 60; ++i) {
            const QString line = QStringLiteral("\nстрока %1: «bad %2» — полей %2, ожидалось 4").arg(i + 10).arg(i);
            all += line;
            if (i <= 50)
                listed += line;
        }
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
            BadLine bad{std::size_t(i + 9), "bad " + std::to_string(i)};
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
        QCOMPARE(boxes.seen().size(), 1);
    }
};

QTEST_MAIN(PointFormatDialogTest)
#include "point_format_dialog_test.moc"
