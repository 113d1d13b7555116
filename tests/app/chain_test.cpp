// The whole chain through the real window, as a user drives it: "TEST", the
// sample's name typed into the source field, "Читать из файла",
// "Упорядочить", "Сохранить в *.dxf", every message box answered.
#include "app/file_name_edit.h"
#include "app/log_view.h"
#include "app/mask_edit.h"
#include "app/preview_view.h"
#include "app/preview_window.h"
#include "app/tf_main.h"
#include "dxf/drawing_reader.h"
#include "tests/app/format_dialog_answers.h"
#include "tests/app/main_window.h"
#include "tests/app/message_boxes.h"
#include "tests/app/window_test_support.h"
#include "textio/windows1251.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <clocale>

using korvala::FileNameEdit;
using korvala::LogView;
using korvala::MaskEdit;
using korvala::TfMain;
using korvala::testing::entries;
using korvala::testing::MessageBoxAnswers;
using korvala::testing::PointFormatDialogAnswers;
using korvala::testing::readFile;
using korvala::testing::SampleBytes;
using korvala::testing::SampleWorkingBytes;
using korvala::testing::ScratchCurrentDirectory;
using korvala::testing::Tail;
using korvala::testing::writeFile;

namespace {

// The window shown and active, driven through its controls; every modal box
// is seen and answered, in order, through the dialogs' seam.
struct Window : korvala::testing::MainWindow {
    // Declared once for the window's whole life, so the texts it collects add up over a test.
    // Checks on `shown()` rely on that: after "TEST" the size is 1, it stays 1 through buttons 1
    // and 2, and becomes 2 with the export's box.
    MessageBoxAnswers boxes;

    // Must be called before the action that opens the box. A modal box runs inside the event that
    // opened it, so control does not come back to the test until the box has been answered from
    // the queue.
    void expectBox() { boxes.answer(); }
    // Clicks the button, answering `count` message boxes with their default
    // buttons.
    void click(int n, int count = 0)
    {
        // The answers are queued ahead of the click because `mouseClick` returns after the
        // handler, with its modal boxes, has finished. With `count` left at 0 nothing is queued;
        // tests then look at `boxes.unexpected()` to catch a box that came up uninvited.
        for (int i = 0; i < count; ++i)
            expectBox();
        QTest::mouseClick(button(n), Qt::LeftButton);
    }
    QStringList shown() const { return boxes.texts(); }
    void typeSourceName(const QString& name)
    {
        // The click gives the field focus, and the name then arrives one key at a time, as a
        // user's typing would. Nothing is erased first, so a test that names a second file calls
        // `sourceEdit()->clear()` before this.
        QTest::mouseClick(sourceEdit(), Qt::LeftButton);
        QTest::keyClicks(sourceEdit(), name);
    }
    // Overtypes the field's digits from its start.
    void typeParameter(int n, const QString& digits)
    {
        // Home puts the cursor on the first position of the mask, and the digits replace what
        // stands there while the decimal point is kept. Starting from " 0.98", the keys "1234"
        // give 12.34. Leading zeros have to be typed to keep the places right: "0150" gives 1.50
        // and "0075" gives 0.75.
        MaskEdit* field = maskEdit(n);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClicks(field, digits);
    }
    // Buttons 1 to 3 as "on"/"off" flags, e.g. "110".
    QString commandButtons()
    {
        // The tests read the window's state from this string. "110" means a source is named and
        // may be read or normalised, "111" that a normalised list is ready for export, and "000"
        // is what stands after "TEST" and again after a finished export.
        QString flags;
        for (int n = 1; n <= 3; ++n)
            flags += button(n)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    }
    // Memo1 as the user sees it.
    QStringList memo()
    {
        // The number of lines comes from the window's log and their text from the widget's
        // `displayLine`, so comparisons cover the decoded text on screen and not just the stored
        // bytes.
        auto* log = child<LogView>("Memo1");
        QStringList lines;
        for (std::size_t i = 0; i < window.logLines().size(); ++i)
            lines.append(log->displayLine(i));
        return lines;
    }
    QString drawingField() { return child<FileNameEdit>("FileNameEdit2")->text(); }
    // "Просмотр" pressed: what its status line says at each drawing point;
    // empty when no preview opened.
    QStringList previewSays(const QList<QPointF>& points)
    {
        // `click()` does nothing on a disabled button, so without a drawing no preview window is
        // found and the result is empty. Callers compare the size of the result before they take
        // its first or last element.
        button(6)->click();
        auto* preview = window.findChild<korvala::PreviewWindow*>();
        if (!preview)
            return {};
        korvala::PreviewView* view = preview->view();
        // Size and view are fixed before the loop because `toScreen` depends on both. Points are
        // given in drawing coordinates, where x is the list's Y and y is its X: the point with X
        // 140 and Y 200 is asked for as `QPointF(200, 140)`.
        view->resize(400, 300);
        view->setView(points.first(), 10);
        QStringList said;
        for (const QPointF& point : points)
            said.append(view->describe(view->toScreen(point.x(), point.y())));
        preview->close();
        return said;
    }
};

// Every file under `folder` with its bytes, to prove nothing changed.
QStringList snapshot(const QString& folder)
{
    // The bytes are kept as hex so that content in whatever encoding, or with unprintable
    // characters, compares exactly and still prints readably in a failure message. A renamed,
    // added or removed file shows up too, because the name is part of each entry.
    QStringList all;
    for (const QString& entry : entries(folder))
        all.append(entry + ": " + QString::fromLatin1(readFile(QDir(folder).filePath(entry)).toHex()));
    return all;
}

// An Excel export: semicolons, decimal commas, a header.
const QByteArray SemicolonSource = QStringLiteral("Имя;X;Y;Z\r\n"
                                                  "P1;7012345,678;412345,120;123,456\r\n"
                                                  "P2;7012350,5;412340,25;124\r\n"
                                                  "Пункт3;7012360,25;412330,75;125,5\r\n")
                                       .toUtf8();

// Replaces every `from` in `bytes`; the count tells whether the golden
// file still has the lines the derivation relies on.
int replaceAll(QByteArray& bytes, const QByteArray& from, const QByteArray& to)
{
    // Counted before the replacement, since afterwards `from` may be gone. When `from` and `to`
    // are equal, as for the parameters left as they stand, the bytes stay the same but the count
    // still checks that the golden drawing has the expected lines.
    const int count = static_cast<int>(bytes.count(from));
    bytes.replace(from, to);
    return count;
}

}  // namespace

// Each test makes its own scratch directory first and its window second. The order matters: the
// program writes its working files into the current directory, and locals are destroyed in
// reverse, so the window goes before the directory under it. A slot named with `_data` supplies
// the rows for the test of the same name, which runs once per row.
class ChainTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test calls this slot once, before the first test and after `QTEST_MAIN` has created
        // the QApplication, so the windows of the tests below are built in an application already
        // set up. A failed comparison here keeps the tests from running at all.
        korvala::setUpApplication("/opt/korvala/bin/korvala");
        // QApplication has adopted the environment's locale, as the program
        // does; under ru_RU the C library's decimal point must be ",".
        if (qEnvironmentVariableIsSet("KORVALA_REQUIRE_COMMA_LOCALE"))
            QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
    }

    void whole_chain_on_the_sample_writes_the_drawing_data()
    {
        QTest::addColumn<QStringList>("typed");          // digits typed into MaskEdit1 to 3; empty: as they stand
        QTest::addColumn<QList<QByteArray>>("heights");  // name, elevation, radius lines of the drawing
        // The heights are the exact text of the drawing's lines, five characters wide and padded
        // on the left, so " 0.98" needs its leading space. They follow the order of fields 1 to 3:
        // point name, elevation, radius.
        QTest::newRow("parameters as they stand") << QStringList() << QList<QByteArray>{" 0.98", " 0.98", " 0.30"};
        QTest::newRow("parameters typed")
            << QStringList{"1234", "0150", "0075"} << QList<QByteArray>{"12.34", " 1.50", " 0.75"};
    }

    // Follows the files as well as the window. The directory listing is compared after each
    // button, so a step that leaves an extra file behind, or removes one too early, fails at that
    // step and not at the end.
    void whole_chain_on_the_sample_writes_the_drawing()
    {
        QFETCH(QStringList, typed);
        QFETCH(QList<QByteArray>, heights);
        ScratchCurrentDirectory dir;
        const QString sample = dir.file(QStringLiteral("TEST_Varlex.txt"));
        const QString drawing = sample + ".dxf";
        Window w;
        QVERIFY(w.showActive());

        // Button 4 writes the sample into the current directory and shows it in the log, but does
        // not choose it as the source. Buttons 1 to 3 therefore stay off until its name is typed
        // into the field.
        w.click(4, 1);
        QCOMPARE(w.shown(), QStringList{QStringLiteral(
                                "Нажмите кнопку № 1, в рабочей папке найдите и откройте файл TEST_Varlex.txt")});
        QCOMPARE(w.commandButtons(), QStringLiteral("000"));
        QCOMPARE(w.memo(), korvala::testing::qLinesOf(SampleBytes));
        QCOMPARE(entries(dir.path()), QStringList{"TEST_Varlex.txt"});

        w.typeSourceName(sample);
        // The window takes the name from the typing itself, without Enter or a change of focus.
        // Buttons 1 and 2 come on at once, while button 3 waits for a normalised list.
        QCOMPARE(w.window.sourceFileName(), sample.toStdString());
        QCOMPARE(w.commandButtons(), QStringLiteral("110"));

        // Reading leaves the source as it is but already makes the ".bak" copy, so the original is
        // kept before button 2 rewrites the file.
        w.click(1);
        QCOMPARE(w.shown().size(), 1);
        QCOMPARE(w.commandButtons(), QStringLiteral("110"));
        QCOMPARE(w.memo(), korvala::testing::qLinesOf(SampleBytes));
        QCOMPARE(readFile(sample + ".bak"), SampleBytes);
        QCOMPARE(entries(dir.path()), (QStringList{"TEST_Varlex.txt", "TEST_Varlex.txt.bak"}));

        // Normalising replaces the user's own file with the working list and leaves the same bytes
        // in "Plinta_vsp_In.txt" for the export. The backup must still hold the original bytes.
        // The log adds an empty line and the total, which are not part of either file.
        w.click(2);
        QCOMPARE(w.shown().size(), 1);
        QCOMPARE(w.commandButtons(), QStringLiteral("111"));
        QVERIFY(!w.button(6)->isEnabled());  // no drawing yet
        QCOMPARE(w.memo(), (korvala::testing::qLinesOf(SampleWorkingBytes)
                            + QStringList{QString(), QStringLiteral("- Всего пунктов: 4")}));
        QCOMPARE(readFile(sample), SampleWorkingBytes);
        QCOMPARE(readFile(sample + ".bak"), SampleBytes);
        QCOMPARE(readFile(dir.file("Plinta_vsp_In.txt")), SampleWorkingBytes);
        QCOMPARE(entries(dir.path()), (QStringList{"Plinta_vsp_In.txt", "TEST_Varlex.txt", "TEST_Varlex.txt.bak"}));

        // The parameters are typed after the list is made and before the export, which shows that
        // the export takes the fields as they are when its button is pressed. With an empty
        // `typed` the loop does not run and the defaults stand.
        for (int n = 1; n <= typed.size(); ++n)
            w.typeParameter(n, typed[n - 1]);
        w.click(3, 1);
        QCOMPARE(
            w.shown(),
            (QStringList{QStringLiteral("Нажмите кнопку № 1, в рабочей папке найдите и откройте файл TEST_Varlex.txt"),
                         "См. в файле " + drawing}));
        QCOMPARE(w.boxes.unexpected(), 0);
        QCOMPARE(w.commandButtons(), QStringLiteral("000"));
        QVERIFY(w.button(4)->isEnabled());
        QVERIFY(w.button(5)->isEnabled());
        QVERIFY(w.button(6)->isEnabled());  // the drawing now exists: "Просмотр"
        QCOMPARE(w.drawingField(), drawing);
        QCOMPARE(w.memo(), korvala::testing::qLinesOf(SampleWorkingBytes));
        // The export uses up "Plinta_vsp_In.txt": it is gone from the listing, and the drawing has
        // appeared beside the source. The source keeps the normalised list, so a further run would
        // start from that and not from the original.
        QCOMPARE(entries(dir.path()), (QStringList{"TEST_Varlex.txt", "TEST_Varlex.txt.bak", "TEST_Varlex.txt.dxf"}));
        QCOMPARE(readFile(sample), SampleWorkingBytes);
        QCOMPARE(w.ended, 0);

        // The golden drawing has the parameters as they stand; typed ones
        // change only the height and radius lines.
        QByteArray expected = readFile(QString::fromStdString(korvala::testing::SampleDrawingPath));
        // The layer name is part of the pattern because names and elevations share the default
        // height " 0.98"; the number alone would match both. The expected count of 4 is one text
        // per point of the sample.
        QCOMPARE(replaceAll(expected, "PointsName\r\n40\r\n 0.98\r\n", "PointsName\r\n40\r\n" + heights[0] + "\r\n"),
                 4);
        QCOMPARE(
            replaceAll(expected, "PointsHeight\r\n40\r\n 0.98\r\n", "PointsHeight\r\n40\r\n" + heights[1] + "\r\n"), 4);
        // The radius is found by the z line of 0.0 just before it and has to occur exactly once,
        // however many points there are. A second match would mean the pattern had also caught
        // some other entity, and the expected drawing would be wrong.
        QCOMPARE(replaceAll(expected, "30\r\n0.0\r\n40\r\n 0.30\r\n", "30\r\n0.0\r\n40\r\n" + heights[2] + "\r\n"), 1);
        const QByteArray written = readFile(drawing);
        QCOMPARE(written, expected);

        // Kept for the check with an independent DXF reader.
        const QString keep = QString::fromLocal8Bit(qgetenv("KORVALA_CHAIN_DRAWING"));
        // Restricted to the row with default parameters so that the second row does not replace
        // the kept drawing. The old copy is removed first because `QFile::copy` refuses to
        // overwrite an existing file.
        if (typed.isEmpty() && !keep.isEmpty()) {
            QFile::remove(keep);
            QVERIFY(QFile::copy(drawing, keep));
        }
    }

    // Typing one character and deleting it leaves the field empty but the buttons on, which is how
    // a user can reach the commands without a file name. Button 2 then shows two messages and
    // button 1 one, three in total. The cursor must end in the source field and the directory must
    // stay empty.
    void an_empty_source_name_shows_both_messages_and_focuses_the_field()
    {
        ScratchCurrentDirectory dir;
        Window w;
        QVERIFY(w.showActive());
        w.typeSourceName(QStringLiteral("x"));
        QTest::keyClick(w.sourceEdit(), Qt::Key_Backspace);
        QCOMPARE(w.commandButtons(), QStringLiteral("110"));

        w.click(2, 2);
        QCOMPARE(w.shown(), (QStringList{QStringLiteral("Необходимо выбрать файл с точками"),
                                         QStringLiteral("Необходимо выбрать файл MCK742")}));
        QCOMPARE(w.boxes.unexpected(), 0);
        QCOMPARE(w.window.focusWidget(), static_cast<QWidget*>(w.sourceEdit()));
        QCOMPARE(w.commandButtons(), QStringLiteral("110"));
        QCOMPARE(entries(dir.path()), QStringList());

        w.click(1, 1);
        QCOMPARE(w.shown().size(), 3);
        QCOMPARE(w.shown().last(), QStringLiteral("Необходимо выбрать файл с точками"));
        QCOMPARE(w.window.focusWidget(), static_cast<QWidget*>(w.sourceEdit()));
    }

    // The first line, "3", is taken as the header, so the bad line is number 4 of the file. The
    // four lines after the header give the 4 in the list's first line and in the total, although
    // only a and b are written before the error stops the work.
    void a_bad_coordinate_on_the_third_point_line_shows_the_error_after_the_closing_steps()
    {
        ScratchCurrentDirectory dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
        const QString source = dir.file(QStringLiteral("data/pts.txt"));
        const QByteArray sourceBytes = "3\r\na 1 2 3\r\nb 4 5 6\r\nc 7 x 9\r\nd 1 1 1\r\n";
        writeFile(source, sourceBytes);
        const QByteArray working =
            "     4\r\n       a      1.000       2.000   3.000\r\n       b      4.000       5.000   6.000\r\n";
        Window w;
        QVERIFY(w.showActive());
        w.typeSourceName(source);

        w.click(2, 1);
        QCOMPARE(w.shown(), QStringList{"Invalid input." + Tail});
        // The error dialog names the bad line behind its details button.
        QCOMPARE(w.boxes.seen().first().detailedText, QStringLiteral("строка 4: «c 7 x 9» — «x» — не число (Y)"));
        QCOMPARE(w.boxes.unexpected(), 0);
        QCOMPARE(w.ended, 0);
        QCOMPARE(readFile(dir.file("Plinta_vsp_In.txt")), working);
        // The source keeps its original bytes because the failed run does not get as far as
        // replacing it. The partial list stays in "Plinta_vsp_In.txt", and the backup, made
        // earlier, is beside the source.
        QCOMPARE(readFile(source), sourceBytes);
        QCOMPARE(readFile(source + ".bak"), sourceBytes);
        QCOMPARE(entries(dir.path()), (QStringList{"Plinta_vsp_In.txt", "data"}));
        QCOMPARE(entries(dir.file("data")), (QStringList{"pts.txt", "pts.txt.bak"}));
        QCOMPARE(w.memo(),
                 (korvala::testing::qLinesOf(working) + QStringList{QString(), QStringLiteral("- Всего пунктов: 4")}));
        // The closing steps run in spite of the error: the export button comes on, button 5 works,
        // and the wait cursor is taken off. An override cursor left in place would stay over the
        // whole application after the box is closed.
        QCOMPARE(w.commandButtons(), QStringLiteral("111"));
        QVERIFY(w.button(5)->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void a_file_of_another_shape_is_read_by_the_format_chosen_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addRow("ОК") << "ОК";
        QTest::addRow("Отмена") << "Отмена";
    }

    // Both answers start from the same semicolon file, whose shape makes the program ask by
    // dialog. OK must give a converted list; cancelling must leave everything as button 1 left it.
    void a_file_of_another_shape_is_read_by_the_format_chosen()
    {
        QFETCH(QString, answer);
        ScratchCurrentDirectory dir;
        const QString source = dir.file(QStringLiteral("pts.csv"));
        writeFile(source, SemicolonSource);
        Window w;
        QVERIFY(w.showActive());
        w.typeSourceName(source);
        // Button 1 is pressed first so that the backup exists before the snapshot is taken. The
        // cancelled run can then be held to an exact comparison, with no allowance for a new
        // ".bak".
        w.click(1);
        const QStringList read = w.memo();
        const QStringList before = snapshot(dir.path());

        PointFormatDialogAnswers dialogs;
        QString separator;
        // The callback gets the dialog while it is still open, before the answer is given, so the
        // separator the program detected is read there and copied out. It has to be registered
        // before button 2 is clicked, because that click does not return until the dialog is
        // closed.
        dialogs.answerWith(answer, [&](korvala::PointFormatDialog& dialog) {
            separator = dialog.findChild<QComboBox*>(QStringLiteral("separator"))->currentText();
        });
        w.click(2);
        QCOMPARE(dialogs.seen(), 1);
        QCOMPARE(separator, QStringLiteral("точка с запятой"));
        QCOMPARE(w.boxes.unexpected(), 0);
        QVERIFY(w.shown().isEmpty());
        if (answer == QStringLiteral("Отмена")) {
            QCOMPARE(snapshot(dir.path()), before);
            QCOMPARE(w.memo(), read);
            QCOMPARE(w.commandButtons(), QStringLiteral("110"));
            return;
        }
        // Decimal commas become points and coordinates get three decimals: "7012350,5" turns into
        // 7012350.500. Names are padded to eight characters, not bytes, so "Пункт3" gets two
        // spaces although it takes more than eight bytes in UTF-8. The list stays in the encoding
        // of the source.
        const QByteArray list = QStringLiteral("     3\r\n"
                                               "      P1 7012345.678  412345.120 123.456\r\n"
                                               "      P2 7012350.500  412340.250 124.000\r\n"
                                               "  Пункт3 7012360.250  412330.750 125.500\r\n")
                                    .toUtf8();
        QCOMPARE(readFile(source), list);
        QCOMPARE(readFile(source + ".bak"), SemicolonSource);
        QCOMPARE(readFile(dir.file("Plinta_vsp_In.txt")), list);
        QCOMPARE(w.memo(), (korvala::testing::qLinesOf(list) + QStringList{QString(), "- Всего пунктов: 3"}));
        QCOMPARE(w.commandButtons(), QStringLiteral("111"));
    }

    void a_first_line_that_reads_as_a_point_is_asked_about_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("list");
        // The file has no header, and its first line reads as a point. Answered "Да", both lines
        // are kept and the list starts with 2. Answered "Нет", the first line is dropped as a
        // header and P2 alone is left, with a count of 1.
        QTest::addRow("Да: a point") << "Да"
                                     << QByteArray("     2\r\n"
                                                   "      P1      1.000       2.000   3.000\r\n"
                                                   "      P2      4.000       5.000   6.000\r\n");
        QTest::addRow("Нет: the header") << "Нет"
                                         << QByteArray("     1\r\n      P2      4.000       5.000   6.000\r\n");
    }

    void a_first_line_that_reads_as_a_point_is_asked_about()
    {
        QFETCH(QString, answer);
        QFETCH(QByteArray, list);
        ScratchCurrentDirectory dir;
        const QString source = dir.file(QStringLiteral("pts.txt"));
        writeFile(source, "P1 1 2 3\r\nP2 4 5 6\r\n");
        Window w;
        QVERIFY(w.showActive());
        w.typeSourceName(source);
        w.boxes.answer(answer);
        w.click(2);
        QCOMPARE(w.shown(), QStringList{QStringLiteral("Первая строка файла читается как точка: «P1 1 2 3». "
                                                       "Считать её точкой? «Нет» — она заголовок, как прежде.")});
        QCOMPARE(w.boxes.unexpected(), 0);
        QCOMPARE(readFile(source), list);
    }

    void a_header_naming_another_order_is_offered_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QByteArray>("list");
        // In the file the first number is E, which is the list's Y. Read by the header,
        // 7012345.678 goes into the X column and 412345.120 into Y. Read as ever, the numbers keep
        // their order in the file, so 412345.120 lands in the X column.
        QTest::addRow("Да: by the header")
            << "Да" << 1 << QByteArray("     1\r\n      P1 7012345.678  412345.120 123.456\r\n");
        QTest::addRow("Нет: as ever") << "Нет" << 0
                                      << QByteArray("     1\r\n      P1 412345.120 7012345.678 123.456\r\n");
    }

    void a_header_naming_another_order_is_offered()
    {
        QFETCH(QString, answer);
        QFETCH(int, dialogs);
        QFETCH(QByteArray, list);
        ScratchCurrentDirectory dir;
        const QString source = dir.file(QStringLiteral("pts.txt"));
        writeFile(source, "Name E N Z\r\nP1 412345.120 7012345.678 123.456\r\n");
        Window w;
        QVERIFY(w.showActive());
        w.typeSourceName(source);
        PointFormatDialogAnswers shown;
        // An OK for the format dialog is queued in both rows, though it is needed just after "Да".
        // In the "Нет" row it stays unused, and `seen()` must be 0.
        shown.answerWith(QStringLiteral("ОК"));
        w.boxes.answer(answer);
        w.click(2);
        QCOMPARE(w.shown().size(), 1);
        QVERIFY(w.shown().first().contains(
            QStringLiteral("Строка 1: заголовок «Name E N Z» называет столбцы в порядке P E N Z (имя, Y, X, Z)")));
        QCOMPARE(shown.seen(), dialogs);
        QCOMPARE(w.boxes.unexpected(), 0);
        QCOMPARE(readFile(source), list);
    }

    // A file read as ever whose header names a code column: "Нет" reads it
    // as ever, the last three numbers X Y Z; "Да" opens the dialog with the
    // header's reading, and the drawing has the points where they are.
    void a_header_naming_a_code_column_is_offered_its_reading_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("order");  // the dialog's columns; empty: no dialog
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QList<double>>("inserts");  // x and y of each point in the drawing
        QTest::addColumn<QStringList>("elevations");
        QTest::addColumn<QString>("after");  // the box after the list; empty: none
        // Read as ever, "P1 6172345.1 412345.6 123.4 17" gives its last three numbers to X, Y and
        // Z, and what is left, "P1 6172345.1", becomes the name. Eight characters of it make "P1
        // 61723", and its full length of 12 is the width the box suggests. The drawing then has x
        // 123.4 and y 412345.6.
        QTest::addRow("Нет: as ever") << "Нет" << QString()
                                      << QByteArray("     2\r\n"
                                                    "P1 61723 412345.600     123.400  17.000\r\n"
                                                    "P2 61723 412340.500     124.500  18.000\r\n")
                                      << QList<double>{123.4, 412345.6, 124.5, 412340.5}
                                      << QStringList{" 17.00", " 18.00"}
                                      << QStringLiteral("Имена точек, обрезанные до 8 знаков: 2\n"
                                                        "строка 2: «P1 6172345.1» → «P1 61723»\n"
                                                        "строка 3: «P2 6172350.2» → «P2 61723»\n"
                                                        "«Ширина имени» 12 сохранит их целиком.");
        // With the header's order the code 17 leaves the coordinates alone: X is 6172345.1, Y
        // 412345.6 and Z 123.4. The drawing puts Y on its x axis, so the insert is at 412345.6,
        // 6172345.1. The names are no longer cut, hence no second box.
        QTest::addRow("Да: name X Y Z code") << "Да"
                                             << "PNEZD"
                                             << QByteArray("     2\r\n"
                                                           "      P1 6172345.100  412345.600 123.400 17\r\n"
                                                           "      P2 6172350.200  412340.500 124.500 18\r\n")
                                             << QList<double>{412345.6, 6172345.1, 412340.5, 6172350.2}
                                             << QStringList{" 123.40", " 124.50"} << QString();
    }

    void a_header_naming_a_code_column_is_offered_its_reading()
    {
        QFETCH(QString, answer);
        QFETCH(QString, order);
        QFETCH(QByteArray, list);
        QFETCH(QList<double>, inserts);
        QFETCH(QStringList, elevations);
        QFETCH(QString, after);
        ScratchCurrentDirectory dir;
        const QString source = dir.file(QStringLiteral("pts.txt"));
        writeFile(source, "Name X Y Z Code\r\n"
                          "P1 6172345.1 412345.6 123.4 17\r\n"
                          "P2 6172350.2 412340.5 124.5 18\r\n");
        Window w;
        QVERIFY(w.showActive());
        w.typeSourceName(source);
        PointFormatDialogAnswers dialogs;
        QString shownOrder;
        dialogs.answerWith(QStringLiteral("ОК"), [&](korvala::PointFormatDialog& dialog) {
            shownOrder = dialog.findChild<QLineEdit*>(QStringLiteral("columnOrder"))->text();
        });
        // The answers are used in the order in which the boxes appear: first the question about
        // the header, then, in the row that cuts names, the box shown after the list.
        w.boxes.answer(answer);
        if (!after.isEmpty())
            w.expectBox();
        w.click(2);
        QCOMPARE(w.shown().size(), after.isEmpty() ? 1 : 2);
        if (!after.isEmpty())
            QVERIFY2(w.shown().last().contains(after), qPrintable(w.shown().last()));
        QVERIFY2(w.shown().first().contains(QStringLiteral(
                     "Строка 1: заголовок «Name X Y Z Code» называет столбцы в порядке P N E Z D (имя, X, Y, Z, код)")),
                 qPrintable(w.shown().first()));
        // An empty `order` stands for no dialog. The callback then does not run and `shownOrder`
        // keeps its empty value, so the comparison that follows holds for both rows.
        QCOMPARE(dialogs.seen(), order.isEmpty() ? 0 : 1);
        QCOMPARE(shownOrder, order);
        QCOMPARE(readFile(source), list);
        QCOMPARE(w.memo(), (korvala::testing::qLinesOf(list) + QStringList{QString(), "- Всего пунктов: 2"}));

        w.click(3, 1);
        QCOMPARE(w.boxes.unexpected(), 0);
        // The drawing is read back as data instead of being compared byte for byte, so the test
        // states just the positions and elevations it is about. `encodeName` turns the path into
        // the file system's encoding for a function that takes a `std::string`.
        const korvala::Drawing drawing = korvala::ReadDrawing(QFile::encodeName(source + ".dxf").toStdString());
        QList<double> drawn;
        for (const korvala::DrawingPoint& point : drawing.inserts)
            drawn << point.x << point.y;
        QCOMPARE(drawn, inserts);
        QStringList drawnElevations;
        // A text holds an index into `drawing.layers`, not a name. Filtering on "PointsHeight"
        // leaves the elevations and passes over the point names and any codes.
        for (const korvala::DrawingText& text : drawing.texts)
            if (drawing.layers[text.layer] == "PointsHeight")
                drawnElevations.append(QString::fromStdString(std::string(drawing.text(text))));
        QCOMPARE(drawnElevations, elevations);
    }

    // Converting the list a conversion wrote gives the same list and
    // drawing, and the backup keeps the user's original throughout.
    void a_second_conversion_never_loses_the_original_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<int>("dialogs");  // format dialogs, answered "ОК": the first run's
        QTest::addColumn<int>("total");
        QTest::addColumn<QByteArray>("list");
        const auto windows1251 = [](const char* text) {
            return QByteArray::fromStdString(korvala::utf8ToWindows1251(text));
        };
        // The second point has an empty code field, and its line in the list ends right after the
        // elevation with no trailing spaces. The one dialog belongs to the first run; the list
        // that run writes must be read later without asking about its format.
        QTest::addRow("semicolon CSV with codes in Windows-1251")
            << windows1251("Имя;X;Y;Z;Код\r\n"
                           "П1;1,5;2,5;3,5;опора\r\n"
                           "П2;4;5;6;\r\n")
            << 1 << 2
            << windows1251("     2\r\n"
                           "      П1      1.500       2.500   3.500 опора\r\n"
                           "      П2      4.000       5.000   6.000\r\n");
        // The sample already has a shape the program reads without a dialog, so 0 dialogs are
        // expected in all three runs.
        QTest::addRow("the sample") << SampleBytes << 0 << 4 << SampleWorkingBytes;
    }

    void a_second_conversion_never_loses_the_original()
    {
        QFETCH(QByteArray, original);
        QFETCH(int, dialogs);
        QFETCH(int, total);
        QFETCH(QByteArray, list);
        ScratchCurrentDirectory dir;
        const QString source = dir.file(QStringLiteral("pts.txt"));
        writeFile(source, original);
        Window w;
        QVERIFY(w.showActive());
        PointFormatDialogAnswers formats;
        for (int i = 0; i < dialogs; ++i)
            formats.answerWith(QStringLiteral("ОК"));
        QByteArray firstDrawing;
        // From the second run on, the source is the list the first run wrote. The backup must
        // still equal `original`, so an existing backup must not be replaced by that list. The
        // drawing of run 1 is the measure for runs 2 and 3; in run 1 the comparison is with itself
        // and proves nothing.
        for (int run = 1; run <= 3; ++run) {
            w.sourceEdit()->clear();
            w.typeSourceName(source);
            w.click(2);
            QCOMPARE(w.memo().last(), QStringLiteral("- Всего пунктов: %1").arg(total));
            w.click(3, 1);
            QCOMPARE(w.shown().last(), "См. в файле " + source + ".dxf");
            QCOMPARE(w.boxes.unexpected(), 0);
            QCOMPARE(formats.seen(), dialogs);
            QCOMPARE(readFile(source + ".bak"), original);
            QCOMPARE(readFile(source), list);
            const QByteArray drawing = readFile(source + ".dxf");
            if (run == 1)
                firstDrawing = drawing;
            QCOMPARE(drawing, firstDrawing);
        }
        QCOMPARE(w.ended, 0);
        // After three full runs there is still one backup and one drawing, and the working list is
        // gone because each export removed it.
        QCOMPARE(entries(dir.path()), (QStringList{"pts.txt", "pts.txt.bak", "pts.txt.dxf"}));
    }

    // Names longer than the field: at the default width cut and told, names
    // the cut makes alike told as duplicates; at a wider width whole through
    // list, drawing and preview, and the list read again gives itself back.
    void names_keep_the_width_set_in_the_window_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("warnings");  // parts of the box after the list; none: no box
        QTest::addColumn<QStringList>("drawn");
        QTest::addRow("8, the default") << 8
                                        << QStringLiteral("     5\r\n"
                                                          "CP1001-A    100.000     200.000  10.000\r\n"
                                                          "CP1001-A    110.000     200.000  11.000\r\n"
                                                          " Опора15    120.000     200.000  12.000\r\n"
                                                          " Опора16    130.000     200.000  13.000\r\n"
                                                          "Берёзовк    140.000     200.000  14.000\r\n")
                                               .toUtf8()
                                        << QStringList{QStringLiteral(
                                                           "Повторяющиеся имена точек: CP1001-A (строки 2, 3)"),
                                                       QStringLiteral("Имена точек, обрезанные до 8 знаков: 3\n"
                                                                      "строка 2: «CP1001-A12» → «CP1001-A»\n"
                                                                      "строка 3: «CP1001-A13» → «CP1001-A»\n"
                                                                      "строка 6: «Берёзовка» → «Берёзовк»\n"
                                                                      "«Ширина имени» 10 сохранит их целиком.")}
                                        << QStringList{"CP1001-A", "CP1001-A", "Опора15", "Опора16", "Берёзовк"};
        QTest::addRow("16") << 16
                            << QStringLiteral("     5\r\n"
                                              "      CP1001-A12    100.000     200.000  10.000\r\n"
                                              "      CP1001-A13    110.000     200.000  11.000\r\n"
                                              "         Опора15    120.000     200.000  12.000\r\n"
                                              "         Опора16    130.000     200.000  13.000\r\n"
                                              "       Берёзовка    140.000     200.000  14.000\r\n")
                                   .toUtf8()
                            << QStringList{}
                            << QStringList{"CP1001-A12", "CP1001-A13", "Опора15", "Опора16", "Берёзовка"};
    }

    void names_keep_the_width_set_in_the_window()
    {
        QFETCH(int, width);
        QFETCH(QByteArray, list);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, drawn);
        ScratchCurrentDirectory dir;
        const QString source = dir.file(QStringLiteral("pts.txt"));
        const QByteArray original = QStringLiteral("Имя X Y Z\r\n"
                                                   "CP1001-A12 100 200 10\r\n"
                                                   "CP1001-A13 110 200 11\r\n"
                                                   "Опора15 120 200 12\r\n"
                                                   "Опора16 130 200 13\r\n"
                                                   "Берёзовка 140 200 14\r\n")
                                        .toUtf8();
        writeFile(source, original);
        Window w;
        QVERIFY(w.showActive());
        // Set before the first reading because the width takes effect when the list is made. It
        // stays the same for the second run, which reads a list whose name column already has this
        // width.
        w.child<QSpinBox>("SpinEdit1")->setValue(width);

        // A second reading of the list the first wrote gives it back.
        for (int run = 1; run <= 2; ++run) {
            w.sourceEdit()->clear();
            w.typeSourceName(source);
            // `shown()` also contains the box of the preceding export, so the boxes of this
            // reading are counted as a difference. Only the first run at width 8 warns. The second
            // reads names that already fit and shows nothing, although CP1001-A still stands there
            // twice.
            const qsizetype before = w.shown().size();
            w.click(2, run == 1 && !warnings.isEmpty() ? 1 : 0);
            QCOMPARE(w.shown().size() - before, run == 1 && !warnings.isEmpty() ? 1 : 0);
            if (run == 1)
                for (const QString& part : warnings)
                    QVERIFY2(w.shown().last().contains(part), qPrintable(w.shown().last()));
            QCOMPARE(readFile(source), list);
            QCOMPARE(readFile(source + ".bak"), original);
            QCOMPARE(w.memo().last(), QStringLiteral("- Всего пунктов: 5"));

            w.click(3, 1);
            QCOMPARE(w.boxes.unexpected(), 0);
            const korvala::Drawing drawing = korvala::ReadDrawing(QFile::encodeName(source + ".dxf").toStdString());
            // The drawing's texts are in Windows-1251 and may carry the padding of the name
            // column, so they are converted and trimmed before they are compared with the plain
            // names.
            QStringList names;
            for (const korvala::DrawingText& text : drawing.texts)
                if (drawing.layers[text.layer] == "PointsName")
                    names.append(QString::fromStdString(korvala::windows1251ToUtf8(drawing.text(text))).trimmed());
            QCOMPARE(names, drawn);
        }

        // The preview names the point under the cursor as the drawing has it.
        const QStringList said = w.previewSays({QPointF(200, 140)});
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().endsWith(QStringLiteral("пункт %1, отметка 14.00").arg(drawn.last())),
                 qPrintable(said.first()));
        QCOMPARE(w.boxes.unexpected(), 0);
    }

    // "Отметка в Z" and "Атрибуты блока" checked: references at their
    // elevation carrying their texts as attributes; the preview reads them.
    void drawing_options_reach_the_drawing_and_its_preview()
    {
        ScratchCurrentDirectory dir;
        const QString source = dir.file(QStringLiteral("pts.txt"));
        writeFile(source, QStringLiteral("Имя;X;Y;Z;Код\r\n"
                                         "P1;100;200;10,5;опора\r\n"
                                         "P2;110;200;11;\r\n")
                              .toUtf8());
        Window w;
        QVERIFY(w.showActive());
        // The click is aimed near the left edge, on the box itself. A checkbox wider than its
        // label does not react to a click on the empty part, where the default middle position
        // could fall.
        for (const char* box : {"CheckBox1", "CheckBox2"})
            QTest::mouseClick(w.child<QCheckBox>(box), Qt::LeftButton, {}, QPoint(4, 9));
        QVERIFY(w.window.settings().drawing.elevationAsZ && w.window.settings().drawing.attributes);
        w.typeSourceName(source);
        PointFormatDialogAnswers dialogs;
        dialogs.answerWith(QStringLiteral("ОК"));
        w.click(2);
        w.click(3, 1);
        QCOMPARE(w.boxes.unexpected(), 0);

        // Group code and value pairs: each reference's z, the entities.
        const QList<QByteArray> lines = readFile(source + ".dxf").split('\n');
        // The file is a sequence of pairs, a group code on one line and its value on the next,
        // hence the step of two; `i + 1` in the loop's condition keeps a last odd line from being
        // read as a pair. Code 0 opens a new entity, and code 30 is taken only inside an INSERT,
        // because texts and attributes have a z of their own.
        QStringList zs, entities;
        QString entity;
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
            const QByteArray code = lines[i].trimmed(), value = lines[i + 1].trimmed();
            if (code == "0")
                entities.append(entity = QString::fromLatin1(value));
            else if (code == "30" && entity == QLatin1String("INSERT"))
                zs.append(QString::fromLatin1(value));
        }
        QCOMPARE(zs, (QStringList{"10.500", "11.000"}));
        // Six attributes for two points and no TEXT at all: with the option on, the texts are
        // carried by the references and are not drawn a second time beside them.
        QCOMPARE(entities.count(QStringLiteral("ATTRIB")), 6);
        QCOMPARE(entities.count(QStringLiteral("TEXT")), 0);

        const QStringList said = w.previewSays({QPointF(200, 100), QPointF(200, 110)});
        QCOMPARE(said.size(), 2);
        QVERIFY2(said.first().endsWith(QStringLiteral("пункт P1, отметка 10.50, код опора")), qPrintable(said.first()));
        QVERIFY2(said.last().endsWith(QStringLiteral("пункт P2, отметка 11.00")), qPrintable(said.last()));
    }

    // A table named in the window: the format dialog tells what it makes of
    // the codes, the warnings box what it cannot draw, and the drawing and
    // its preview have the layers, symbols and lines.
    void a_coded_file_goes_through_the_window_to_its_drawing_and_preview()
    {
        // The ten points are chosen to meet different rules: four corners of a closed outline, two
        // points of an open line written in different case, a plain symbol, an unknown code, a
        // line with a single point, and a code followed by a word that means nothing. Point n
        // stands on line n + 1, after the header.
        ScratchCurrentDirectory dir;
        const QString table = dir.file(QStringLiteral("коды.csv"));
        writeFile(table, QStringLiteral("код;слой;цвет;знак;линия\r\n"
                                        "ЗД;Здания;1;квадрат;контур\r\n"
                                        "БР;Бордюр;3;круг;линия\r\n"
                                        "ОП;Опоры;5;крест;точка\r\n")
                             .toUtf8());
        const QString source = dir.file(QStringLiteral("pts.csv"));
        writeFile(source, QStringLiteral("Имя;X;Y;Z;Код\r\n"
                                         "1;100;200;10;ЗД\r\n"
                                         "2;100;210;10;ЗД\r\n"
                                         "3;110;210;10;ЗД\r\n"
                                         "4;110;200;10;ЗД\r\n"
                                         "5;120;200;11;БР1\r\n"
                                         "6;120;210;11;бр1\r\n"
                                         "7;130;200;11;ОП\r\n"
                                         "8;140;200;11;ХХ\r\n"
                                         "9;150;200;12;БР2\r\n"
                                         "10;160;200;12;ОП КОНЕЦ\r\n")
                              .toUtf8());
        Window w;
        QVERIFY(w.showActive());
        // The code table is named before button 2 is pressed, because the format dialog already
        // reports what the table makes of the codes.
        w.child<FileNameEdit>("FileNameEdit3")->setText(table);
        w.typeSourceName(source);
        PointFormatDialogAnswers dialogs;
        QString codes;
        dialogs.answerWith(QStringLiteral("ОК"), [&](korvala::PointFormatDialog& dialog) {
            codes = dialog.findChild<QLabel*>(QStringLiteral("codes"))->text();
        });
        w.click(2, 1);
        QCOMPARE(dialogs.seen(), 1);
        // The same text is expected twice, at the end of the dialog's summary and later in the box
        // after the list, so the user is told the same thing before and after the conversion.
        const QString warnings =
            QStringLiteral("Кодов нет в таблице кодов, их точки остаются на слое Points:\n"
                           "«ХХ» — 1 точка, строка 9\n\n"
                           "Слова после кода, которые ничего не меняют (пропущены): 1\n"
                           "строка 11: точка «10», код «ОП», слово «КОНЕЦ»\n\n"
                           "Линии, которые нельзя построить как задано: 1\n"
                           "строка 10: точка «9» — единственная в линии «БР2»; линия не построена");
        // "БР" counts 3 because БР1, бр1 and БР2 share one table row; case is ignored, and the
        // number separates one line from another. БР1 joins points 5 and 6, while БР2 has point 9
        // alone and gives no line. With the closed outline of ЗД that makes 2 lines, 1 of them
        // closed.
        QCOMPARE(codes, QStringLiteral("Коды таблицы: «ЗД» 4, «БР» 3, «ОП» 2. Неизвестные коды: «ХХ» (1 точка). "
                                       "Линий: 2, из них замкнутых: 1.\n")
                            + warnings);
        QCOMPARE(w.shown(), QStringList{warnings});
        w.click(3, 1);
        QCOMPARE(w.boxes.unexpected(), 0);

        // Each entity with its layer, block and flags.
        const QList<QByteArray> lines = readFile(source + ".dxf").split('\n');
        QStringList inserts, polylines;
        QString entity, layer, block, flags;
        // An entity is complete only when the next code 0 arrives, so it is recorded then and not
        // as its fields come in. The last entity is recorded thanks to the pair that ends a DXF
        // file, which is itself a code 0.
        const auto done = [&] {
            if (entity == QLatin1String("INSERT"))
                inserts.append(layer + ' ' + block);
            else if (entity == QLatin1String("POLYLINE"))
                polylines.append(layer + ' ' + flags);
        };
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
            const QByteArray code = lines[i].trimmed(), value = lines[i + 1].trimmed();
            const QString text = QString::fromStdString(korvala::windows1251ToUtf8(value.toStdString()));
            if (code == "0") {
                done();
                entity = text;
                // Cleared for each entity, so that one without a block or flags does not inherit
                // those of the entity before it.
                layer = block = flags = QString();
            } else if (code == "8") {
                layer = text;
            } else if (code == "2") {
                block = text;
            } else if (code == "70") {
                flags = text;
            }
        }
        // One reference per point, in the order of the file. Point 8 has the unknown code ХХ and
        // stays on "Points" with the ordinary block b503. Point 9 gets its symbol although its
        // line could not be built, and point 10 gets the cross in spite of the extra word.
        QCOMPARE(inserts, (QStringList{"Здания KRV_SQUARE", "Здания KRV_SQUARE", "Здания KRV_SQUARE",
                                       "Здания KRV_SQUARE", "Бордюр KRV_CIRCLE", "Бордюр KRV_CIRCLE", "Опоры KRV_CROSS",
                                       "Points b503", "Бордюр KRV_CIRCLE", "Опоры KRV_CROSS"}));
        // The flag is 1 for the closed outline of ЗД and 0 for the open line БР1. No third entry
        // may appear for БР2, whose single point makes no line.
        QCOMPARE(polylines, (QStringList{"Здания 1", "Бордюр 0"}));

        const QStringList said = w.previewSays({QPointF(200, 130), QPointF(200, 140)});
        QCOMPARE(said.size(), 2);
        QVERIFY2(said.first().endsWith(QStringLiteral("пункт 7, отметка 11.00, код ОП")), qPrintable(said.first()));
        QVERIFY2(said.last().endsWith(QStringLiteral("пункт 8, отметка 11.00, код ХХ")), qPrintable(said.last()));
    }

    void bad_lines_left_out_in_the_dialog_are_listed_after_the_list_is_written()
    {
        ScratchCurrentDirectory dir;
        const QString source = dir.file(QStringLiteral("pts.csv"));
        writeFile(source, SemicolonSource + "P4;7012370,5;412320,5\r\n");
        Window w;
        QVERIFY(w.showActive());
        w.typeSourceName(source);
        PointFormatDialogAnswers dialogs;
        // The box is ticked in the callback, before OK is given, because the setting has to be in
        // the dialog when it is accepted. The short line P4 is then left out, the list starts with
        // 3, and the box names the line by its number in the file, 5, with the header counted.
        dialogs.answerWith(QStringLiteral("ОК"), [](korvala::PointFormatDialog& dialog) {
            dialog.findChild<QCheckBox*>(QStringLiteral("skipBadLines"))->setChecked(true);
        });
        w.click(2, 1);
        QCOMPARE(dialogs.seen(), 1);
        QCOMPARE(w.shown(), QStringList{QStringLiteral("Пропущено ошибочных строк: 1\n"
                                                       "строка 5: «P4;7012370,5;412320,5» — полей 3, ожидалось 4")});
        QCOMPARE(w.boxes.unexpected(), 0);
        QVERIFY(readFile(source).startsWith("     3\r\n      P1 7012345.678"));
    }

    void a_working_file_chosen_by_any_path_is_refused_by_every_command_data()
    {
        QTest::addColumn<QString>("name");      // the user's file in the current directory
        QTest::addColumn<QString>("spelling");  // how the field names it: "name", "absolute", "link"
        QTest::addColumn<QString>("refused");   // the file the error names: "field" or a name
        // "field" means that the error repeats the name just as it was typed, be it relative,
        // absolute or a link, and not the working file it leads to.
        QTest::newRow("01.txt") << "01.txt"
                                << "name"
                                << "field";
        QTest::newRow("00.txt by its absolute path") << "00.txt"
                                                     << "absolute"
                                                     << "field";
        QTest::newRow("Plinta_vsp_In.txt through a link") << "Plinta_vsp_In.txt"
                                                          << "link"
                                                          << "field";
        QTest::newRow("obv.txt") << "obv.txt"
                                 << "name"
                                 << "field";
        QTest::newRow("ob.bak by its absolute path") << "ob.bak"
                                                     << "absolute"
                                                     << "field";
        QTest::newRow("Plinta__vsp_Out.txt") << "Plinta__vsp_Out.txt"
                                             << "name"
                                             << "field";
        // The name "ob" is not a working file itself. It is refused because its backup would be
        // written over "ob.bak", and so the error names that file and not the one in the field.
        QTest::newRow("ob, whose backup would be ob.bak") << "ob"
                                                          << "name"
                                                          << "ob.bak";
    }

    void a_working_file_chosen_by_any_path_is_refused_by_every_command()
    {
        QFETCH(QString, name);
        QFETCH(QString, spelling);
        QFETCH(QString, refused);
        ScratchCurrentDirectory dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
        writeFile(dir.file(QStringLiteral("data/pts.txt")), SampleBytes);
        Window w;
        QVERIFY(w.showActive());
        // A list normalised from another file, so that the export is on.
        w.typeSourceName(QStringLiteral("data/pts.txt"));
        // Another file is normalised first so that button 3 is on. Without a ready list the loop
        // below could not press the export button and see it refuse.
        w.click(2);
        QCOMPARE(w.commandButtons(), QStringLiteral("111"));

        // Written after the conversion, which uses working files in the same directory and could
        // overwrite or remove it. In the "Plinta_vsp_In.txt" row it takes the place of the list
        // the conversion has just left there.
        writeFile(dir.file(name), SampleBytes);
        QString chosen = spelling == "absolute" ? dir.file(name) : name;
        if (spelling == "link") {
            chosen = dir.file(QStringLiteral("data/link.txt"));
            QVERIFY(QFile::link(dir.file(name), chosen));
        }
        const QString message = "Unable to use file \"" + (refused == "field" ? chosen : refused)
                                + "\": it is a working file of the program." + Tail;
        // `entries` names a subfolder but does not go into it, as the test with "data/pts.txt"
        // shows. This local version therefore visits "data" as well, where the first source, its
        // backup and the link are.
        const auto snapshot = [&] {
            QStringList all;
            for (const QString& folder : {QString(), QStringLiteral("data")})
                for (const QString& entry : entries(dir.file(folder)))
                    all.append(folder + "/" + entry + ": "
                               + QString::fromLatin1(readFile(dir.file(folder + "/" + entry)).toHex()));
            return all;
        };
        const QStringList before = snapshot();
        const QStringList memo = w.memo();

        w.sourceEdit()->clear();
        w.typeSourceName(chosen);
        // The three commands must refuse with the same message and touch nothing: no backup, no
        // changed file, the log as it was. The snapshot was taken after the link was made, so the
        // link is not counted as a change.
        for (int n = 1; n <= 3; ++n) {
            w.click(n, 1);
            QCOMPARE(w.shown().size(), n);
            QCOMPARE(w.shown().last(), message);
            QCOMPARE(snapshot(), before);
            QCOMPARE(w.memo(), memo);
        }
        QCOMPARE(w.boxes.unexpected(), 0);
        QCOMPARE(w.ended, 0);
    }

    void a_point_file_shows_in_the_log_area_as_its_whole_text_is_encoded_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("names");   // as the user reads them in the file
        QTest::addColumn<QStringList>("fields");  // the name fields of the working list
        // The bytes D2 B9 are "Т№" in Windows-1251 but also form one valid UTF-8 character, so a
        // test for valid UTF-8 does not settle the encoding here. The literal is split because a
        // hex escape takes in as many hex digits as follow, and "\xB9" with the "1" after it would
        // be read as one number.
        QTest::newRow("Windows-1251 Т№1 alone")
            << QByteArray("h\r\n\xD2\xB9"
                          "1 1 2 3\r\n")
            << QStringList{QStringLiteral("Т№1")} << QStringList{QStringLiteral("     Т№1")};
        // clang-format off
        QTest::newRow("Windows-1251 Т№1, К№5, Пункт1")
            << QByteArray("h\r\n\xD2\xB9" "1 1 2 3\r\n\xCA\xB9" "5 1 2 3\r\n\xCF\xF3\xED\xEA\xF2" "1 1 2 3\r\n")
            << QStringList{QStringLiteral("Т№1"), QStringLiteral("К№5"), QStringLiteral("Пункт1")}
            << QStringList{QStringLiteral("     Т№1"), QStringLiteral("     К№5"), QStringLiteral("  Пункт1")};
        // clang-format on
        QTest::newRow("UTF-8 Т№1, К№5, Пункт1, Ω7")
            << QStringLiteral("h\r\nТ№1 1 2 3\r\nК№5 1 2 3\r\nПункт1 1 2 3\r\nΩ7 1 2 3\r\n").toUtf8()
            << QStringList{QStringLiteral("Т№1"), QStringLiteral("К№5"), QStringLiteral("Пункт1"), QStringLiteral("Ω7")}
            << QStringList{QStringLiteral("     Т№1"), QStringLiteral("     К№5"), QStringLiteral("  Пункт1"),
                           QStringLiteral("      Ω7")};
        // The byte order mark states the encoding, which a single short name would hardly show.
        // The expected log starts with a plain "h", so the mark itself must not appear on screen.
        QTest::newRow("UTF-8 with mark Ω7 alone")
            << QByteArray("\xEF\xBB\xBF") + QStringLiteral("h\r\nΩ7 1 2 3\r\n").toUtf8()
            << QStringList{QStringLiteral("Ω7")} << QStringList{QStringLiteral("      Ω7")};
    }

    void a_point_file_shows_in_the_log_area_as_its_whole_text_is_encoded()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, names);
        QFETCH(QStringList, fields);
        ScratchCurrentDirectory dir;
        const QString file = dir.file(QStringLiteral("pts.txt"));
        writeFile(file, source);
        Window w;
        QVERIFY(w.showActive());
        w.typeSourceName(file);

        w.click(1);
        // After button 1 the log shows the file's lines as they are, header included. After button
        // 2 it shows the working list, whose name fields are eight characters wide in either
        // encoding: "Т№1" gets five spaces and "Ω7" six.
        QStringList read{QStringLiteral("h")};
        for (const QString& name : names)
            read.append(name + " 1 2 3");
        QCOMPARE(w.memo(), read);

        w.click(2);
        QStringList normalised{QStringLiteral("     %1").arg(names.size())};
        for (const QString& field : fields)
            normalised.append(field + "      1.000       2.000   3.000");
        normalised << QString() << QStringLiteral("- Всего пунктов: %1").arg(names.size());
        QCOMPARE(w.memo(), normalised);
        QCOMPARE(w.boxes.unexpected(), 0);
    }

    void a_refused_parameter_text_shows_the_error_and_only_names_the_drawing()
    {
        ScratchCurrentDirectory dir;
        const QString sample = dir.file(QStringLiteral("TEST_Varlex.txt"));
        Window w;
        QVERIFY(w.showActive());
        w.click(4, 1);
        w.typeSourceName(sample);
        w.click(2);
        const QStringList normalised = w.memo();
        // Seven lines: the count, the sample's four points, the empty line and the total. The text
        // is kept to show later that the refused export leaves the log alone.
        QCOMPARE(normalised.size(), 7);

        // An unfilled position between digits: the mask complains when the
        // focus leaves the field, the export refuses the text.
        MaskEdit* field = w.maskEdit(1);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_1);
        QTest::keyClick(field, Qt::Key_Delete);
        // The field starts as " 0.98". Key 1 fills the blank first position, and Delete then
        // empties the position of the 0 without moving the rest, which gives "1 .98".
        QCOMPARE(w.window.settings().fields[0], std::string("1 .98"));
        // Queued before Tab, since the mask's complaint is a modal box that opens as the focus
        // leaves the field. Events are processed afterwards so that a box raised through the event
        // queue has been shown and answered before the boxes are counted.
        w.expectBox();
        QTest::keyClick(field, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(w.shown().size(), 2);
        QCOMPARE(w.shown().last(), "The current text does not match the specified mask." + Tail);

        w.click(3, 1);
        QCOMPARE(w.shown().size(), 3);
        QCOMPARE(w.shown().last(), "\"1 .98\" is an invalid float." + Tail);
        QCOMPARE(w.boxes.unexpected(), 0);
        // The export fills in the drawing's name before it reaches the bad number, so the field
        // shows a name for which no file exists. The buttons stay at "111" and the working list
        // remains, so the export can be tried again once the parameter is corrected.
        QCOMPARE(w.drawingField(), sample + ".dxf");
        QCOMPARE(w.memo(), normalised);
        QCOMPARE(w.commandButtons(), QStringLiteral("111"));
        QCOMPARE(entries(dir.path()), (QStringList{"Plinta_vsp_In.txt", "TEST_Varlex.txt", "TEST_Varlex.txt.bak"}));
        QCOMPARE(readFile(dir.file("Plinta_vsp_In.txt")), SampleWorkingBytes);
    }
};

// Supplies `main`, which creates the QApplication and runs the slots of ChainTest. The class is
// declared in a source file with `Q_OBJECT`, so its generated code has to be included below, after
// the class is complete.
QTEST_MAIN(ChainTest)
#include "chain_test.moc"
