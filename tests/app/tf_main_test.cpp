// The main window under Qt Test on the offscreen platform: its layout, the
// wiring of the controls, the dialogs and the shell commands run through it.
#include "app/tf_main.h"

#include "app/file_name_edit.h"
#include "app/log_view.h"
#include "app/mask_edit.h"
#include "codes/code_table.h"
#include "tests/app/main_window.h"
#include "tests/app/message_boxes.h"
#include "tests/app/modal_driver.h"
#include "tests/app/window_test_support.h"
#include "tests/support/child_process.h"
#include "textio/errors.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using korvala::FileNameEdit;
using korvala::LogView;
using korvala::MaskEdit;
using korvala::TfMain;
using korvala::testing::entries;
using korvala::testing::MessageBoxAnswers;
using korvala::testing::ModalDriver;
using korvala::testing::readFile;
using korvala::testing::SampleBytes;
using korvala::testing::ScratchCurrentDirectory;
using korvala::testing::SeenBox;
using korvala::testing::Tail;
using korvala::testing::writeFile;

namespace {

using Window = korvala::testing::MainWindow;

// Finds which named control a widget belongs to by climbing its parents. Focus can rest on an
// inner part, such as the line edit inside FileNameEdit3, and the climb turns that into the name
// of the control around it.
QString controlOf(QWidget* widget, const QWidget* window)
{
    // The climb stops at the window itself, so the window's own name is not returned. A null
    // widget, as when nothing has focus, skips the loop.
    for (; widget && widget != window; widget = widget->parentWidget()) {
        const QString name = widget->objectName();
        if (name.startsWith(QLatin1String("Button")) || name.startsWith(QLatin1String("FileNameEdit"))
            || name.startsWith(QLatin1String("MaskEdit")) || name == QLatin1String("Memo1")
            || name == QLatin1String("SpinEdit1") || name.startsWith(QLatin1String("CheckBox")))
            return name;
    }
    // An empty name means the widget lies in none of the listed controls. In a walk it shows up as
    // a blank entry and fails the comparison.
    return {};
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. Tests build their own Window, so settings and
// log lines do not pass from one to the next. The application object, its name and the override
// cursor are shared by the whole process, which is why several tests check that the cursor was put
// back.
class TfMainTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test. The name set here is also the title that the message box
    // tests expect later on.
    void initTestCase() { korvala::setUpApplication("/opt/korvala/bin/korvala"); }

    void application_title_is_the_executable_name()
    {
        QCOMPARE(QApplication::applicationName(), QStringLiteral("korvala"));
    }

    void icon_holds_six_sizes_of_32_bits()
    {
        QFile file(QStringLiteral(":/korvala/korvala.ico"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ico = file.readAll();
        // Reads two bytes with the low one first, as the icon format stores them: 20 00 in hex
        // gives 32. The cast to uchar keeps a byte of 0x80 or more from being widened as a
        // negative number.
        const auto u16 = [&](int at) { return quint16(uchar(ico[at]) | uchar(ico[at + 1]) << 8); };
        QCOMPARE(u16(2), quint16(1));  // icon, not cursor
        QCOMPARE(u16(4), quint16(6));
        QList<int> sizes;
        for (int i = 0; i < 6; ++i) {
            // The directory starts after a 6-byte header and has 16 bytes per image, so the entry
            // for i = 2 starts at byte 38. Its bit depth is at offset 6 within the entry, here
            // byte 44.
            const int entry = 6 + 16 * i;
            // The width is held in one byte, which cannot hold 256, so the format writes 0 for
            // that size.
            sizes.append(uchar(ico[entry]) == 0 ? 256 : uchar(ico[entry]));
            QCOMPARE(u16(entry + 6), quint16(32));
        }
        QCOMPARE(sizes, (QList<int>{256, 128, 64, 48, 32, 16}));

        // QBuffer wants a non-const array. The reader opens the device for reading only, so the
        // bytes in ico stay as they are.
        QBuffer buffer(const_cast<QByteArray*>(&ico));
        QImageReader reader(&buffer, "ico");
        QList<int> read;
        // The first image is read before any jump, and jumpToNextImage() returns false after the
        // last. The directory checked above only states the sizes; this pass proves that each
        // image really decodes, has transparency and comes in the same order.
        do {
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QVERIFY(image.hasAlphaChannel());
            read.append(image.width());
        } while (reader.jumpToNextImage());
        QCOMPARE(read, sizes);
        Window w;
        QVERIFY(!w.window.windowIcon().isNull());
    }

    void window_has_its_caption_fixed_size_and_tool_frame()
    {
        Window w;
        QCOMPARE(w.window.windowTitle(), QStringLiteral("Korvala v 1.1"));
        QCOMPARE(w.window.objectName(), QStringLiteral("fMain"));
        QCOMPARE(w.window.size(), QSize(425, 741));
        QCOMPARE(w.window.minimumSize(), QSize(425, 741));
        QCOMPARE(w.window.maximumSize(), QSize(425, 741));
        const Qt::WindowFlags flags = w.window.windowFlags();
        // The window type is several bits wide and shares the flags value with the button hints,
        // so it is masked out and compared as a whole. Testing the Qt::Tool bits alone would not
        // tell it from other types that share them.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    void window_is_centred_when_shown()
    {
        Window w;
        // Moving the window to the corner first makes sure that the centring comes from show() and
        // not from where the window happened to be.
        w.window.move(0, 0);
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const QPoint centre = w.window.screen()->availableGeometry().center();
        // The frame is measured, not the client area, against the part of the screen left free by
        // panels. The tolerance of 2 allows one pixel each way, since a centre in whole pixels is
        // rounded when a side is even.
        QVERIFY2((w.window.frameGeometry().center() - centre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("centre %1,%2")
                                .arg(w.window.frameGeometry().center().x())
                                .arg(w.window.frameGeometry().center().y())));
    }

    // The form font shrinks until every caption fits its control, whatever
    // the system's default font.
    void every_caption_fits_its_control()
    {
        Window w;
        // One set of metrics, from the window's font, is used for the labels, buttons and check
        // boxes alike. A control given a larger font of its own would not be measured properly
        // here.
        const QFontMetrics metrics(w.window.font());
        for (const QLabel* label : w.window.findChildren<QLabel*>())
            QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->objectName()));
        // Only direct children are taken, so a button nested inside a composite control is left
        // out.
        for (const QPushButton* button : w.window.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(metrics.horizontalAdvance(button->text()) <= button->width(), qPrintable(button->objectName()));
        // The text of a check box starts after its square, so the room for the square counts
        // towards the width that must fit.
        for (const QCheckBox* box : w.window.findChildren<QCheckBox*>())
            QVERIFY2(metrics.horizontalAdvance(box->text()) + korvala::checkBoxIndicatorRoom(*box) <= box->width(),
                     qPrintable(box->objectName()));
    }

    void no_two_controls_overlap()
    {
        Window w;
        // Nested widgets are left out because the parts of a composite control lie inside their
        // parent and would count as overlapping it.
        const QList<QWidget*> controls = w.window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // The count keeps the pair loop honest: with an empty or short list it would pass without
        // checking much. With 27 controls it compares 27 * 26 / 2 = 351 pairs. Adding or removing
        // a control on the form means changing this number.
        QCOMPARE(controls.size(), 27);
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + " " + controls[j]->objectName()));
    }

    void file_fields_have_a_browse_button_at_the_right_end()
    {
        Window w;
        w.window.show();
        for (const char* name : {"FileNameEdit1", "FileNameEdit2", "FileNameEdit3"}) {
            auto* field = w.child<FileNameEdit>(name);
            // Applies the layout at once. Otherwise the geometry read below could still be the one
            // from before the pending layout was carried out.
            field->layout()->activate();
            const int width = field->width();
            // QRect::right() is left + width - 1, so a field at x = 8 that is 390 wide ends at
            // 397.
            QCOMPARE(field->geometry().right(), 8 + 390 - 1);
            // The button is a square of 23 at the right end and the text takes the rest. For a
            // width of 390 the button starts at 367 and the line edit covers 0 to 366, so the two
            // touch without overlapping.
            QCOMPARE(field->browseButton()->geometry(), QRect(width - 23, 0, 23, 23));
            QCOMPARE(field->lineEdit()->geometry(), QRect(0, 0, width - 23, 23));
            // QLineEdit stops at 32767 characters unless told otherwise; the field must lift that
            // limit so a long name is not cut.
            QCOMPARE(field->lineEdit()->maxLength(), std::numeric_limits<int>::max());
        }
    }

    void tab_key_walks_the_enabled_controls_in_order()
    {
        Window w;
        // Tab passes over disabled controls. These four buttons are enabled by hand so that their
        // places in the order are tested too; Button4 and Button5 are reached without this.
        for (int n : {1, 2, 3, 6})
            w.button(n)->setEnabled(true);
        QVERIFY(w.showActive());
        // The walk needs a known start, which is the source field, FileNameEdit1.
        w.window.focusSourceFileName();
        QStringList walked;
        // Fourteen presses reach the other stops and the fifteenth comes back to FileNameEdit1,
        // which shows that the order closes into a ring. A new control that takes focus changes
        // both the count and the list.
        for (int i = 0; i < 15; ++i) {
            // The key goes to whichever widget has focus now, since each press moves the focus on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked.append(controlOf(QApplication::focusWidget(), &w.window));
        }
        QCOMPARE(walked, (QStringList{"Button1", "Memo1", "Button2", "Button3", "Button6", "Button4", "Button5",
                                      "MaskEdit1", "MaskEdit2", "MaskEdit3", "SpinEdit1", "CheckBox1", "CheckBox2",
                                      "FileNameEdit3", "FileNameEdit1"}));
    }

    // The name width sits left of the drawing parameters, where the form had
    // no control; the list takes what it shows.
    void name_width_is_set_beside_the_drawing_parameters()
    {
        Window w;
        auto* spin = w.child<QSpinBox>("SpinEdit1");
        QVERIFY(spin);
        QCOMPARE(spin->value(), 8);
        QCOMPARE(w.window.settings().nameWidth, 8);
        QCOMPARE(spin->minimum(), 8);
        QCOMPARE(spin->maximum(), 32);
        // Compares the edges, so the spin box has to end before Label7 begins and not merely start
        // to the left of it.
        QVERIFY(spin->geometry().right() < w.child<QLabel>("Label7")->geometry().left());
        QCOMPARE(w.child<QLabel>("Label10")->buddy(), static_cast<QWidget*>(spin));
        // A value outside the range is clamped by the spin box, so 40 becomes 32 and the settings
        // see the clamped value.
        spin->setValue(40);
        QCOMPARE(w.window.settings().nameWidth, 32);
        spin->setValue(16);
        QCOMPARE(w.window.settings().nameWidth, 16);
    }

    // Both drawing options start off, so the drawing is as it always was,
    // and each box sets its own.
    void drawing_options_follow_their_boxes()
    {
        Window w;
        auto* elevation = w.child<QCheckBox>("CheckBox1");
        auto* attributes = w.child<QCheckBox>("CheckBox2");
        QVERIFY(elevation && attributes);
        QCOMPARE(elevation->text(), QStringLiteral("Отметка в Z"));
        QCOMPARE(attributes->text(), QStringLiteral("Атрибуты блока"));
        const struct {
            bool elevation, attributes;
        } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
        // All four combinations are tried, so a box wired to the other box's option, or to both,
        // is caught in the rows where the two values differ.
        for (const auto& c : cases) {
            elevation->setChecked(c.elevation);
            attributes->setChecked(c.attributes);
            QCOMPARE(w.window.settings().drawing.elevationAsZ, c.elevation);
            QCOMPARE(w.window.settings().drawing.attributes, c.attributes);
        }
        // The first window ends with both boxes checked. A second one that starts with both off
        // shows that the choice is not carried over between windows.
        Window fresh;
        QVERIFY(!fresh.window.settings().drawing.elevationAsZ && !fresh.window.settings().drawing.attributes);
    }

    // Empty, no table; named, it is read for each command, so a table
    // mended meanwhile is the one used.
    void code_table_field_gives_its_table_to_each_command()
    {
        ScratchCurrentDirectory dir;
        Window w;
        auto* field = w.child<FileNameEdit>("FileNameEdit3");
        QCOMPARE(field->text(), QString());
        // With an empty field the pointer is null, so code that uses the settings has to test it
        // before looking up a code.
        QVERIFY(!w.window.settings().codes);
        QCOMPARE(w.child<QLabel>("Label11")->text(), QStringLiteral("Таблица кодов:"));
        QCOMPARE(w.child<QLabel>("Label11")->buddy(), static_cast<QWidget*>(field));

        const QString table = dir.file(QStringLiteral("коды.csv"));
        writeFile(table, "code;layer;colour;line\nЗД;Здания;1;area\n");
        field->setText(table);
        std::shared_ptr<const korvala::CodeTable> codes = w.window.settings().codes;
        QVERIFY(codes);
        // The file has two lines but one code, because the header line names the columns and is
        // not an entry.
        QCOMPARE(codes->codes().size(), std::size_t(1));
        QCOMPARE(codes->codes()[0].code, std::string("ЗД"));
        writeFile(table, "code;layer\nЗД;Здания\nЗАБ;Ограждения\n");
        // The field is not touched after the file is rewritten. Getting two codes now shows that
        // settings() reads the file on each call and keeps no earlier table.
        QCOMPARE(w.window.settings().codes->codes().size(), std::size_t(2));
        // Kept while the window is open, whatever the point file.
        w.sourceEdit()->setText(dir.file(QStringLiteral("other.txt")));
        QCOMPARE(field->text(), table);
    }

    // A table that cannot be read stops the normalisation before anything,
    // the backup included, is written; the dialog names every bad line.
    void unreadable_code_table_refuses_the_normalisation_data()
    {
        // In the text and details columns %1 stands for the path of the table, which is known only
        // once the test has made its folder.
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::newRow("bad lines") << QByteArray("code;layer;colour\nЗД;Здания;300\n;Дороги;2\nЗД;Здания;1\n")
                                   << QStringLiteral("Unable to read code table \"%1\".")
                                   << QStringLiteral("строка 2: цвет «300» — не число от 1 до 255\n"
                                                     "строка 3: нет кода\n"
                                                     "строка 4: код «ЗД» уже есть выше (строка 2)");
        QTest::newRow("missing column") << QByteArray("# только описание\ncode;description\nЗД;здание\n")
                                        << QStringLiteral("Unable to read code table \"%1\".")
                                        << QStringLiteral("строка 2: в заголовке нет столбца «слой»");
        // An empty table tells the test to write no file at all, so the path in the field names
        // something that does not exist.
        QTest::newRow("no file") << QByteArray() << QStringLiteral("File not found.")
                                 << QStringLiteral("Таблица кодов: %1");
    }

    void unreadable_code_table_refuses_the_normalisation()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, text);
        QFETCH(QString, details);
        ScratchCurrentDirectory dir;
        const QString points = dir.file(QStringLiteral("points.txt"));
        writeFile(points, SampleBytes);
        const QString tableFile = dir.file(QStringLiteral("table.csv"));
        if (!table.isEmpty())
            writeFile(tableFile, table);
        // Listed after the inputs are written and before the click, so whatever the command
        // creates, a backup or an output, makes the later comparison differ.
        const QStringList before = entries(dir.path());
        Window w;
        w.sourceEdit()->setText(points);
        w.child<FileNameEdit>("FileNameEdit3")->setText(tableFile);
        MessageBoxAnswers boxes;
        // The answer is prepared before the click because the message box is modal: click() does
        // not return until the box is closed.
        boxes.answer(QStringLiteral("&OK"));
        w.button(2)->click();
        QCOMPARE(boxes.seen().size(), 1);
        // The replacement changes the row's fetched copy, and a row without %1 passes through as
        // it is. Tail is what the error dialog adds after the message.
        QCOMPARE(boxes.seen().first().text, text.replace(QLatin1String("%1"), tableFile) + Tail);
        QCOMPARE(boxes.seen().first().detailedText, details.replace(QLatin1String("%1"), tableFile));
        QCOMPARE(entries(dir.path()), before);
        // A refused normalisation must not open the next step, so Button3 stays disabled.
        QVERIFY(!w.button(3)->isEnabled());
    }

    void code_table_dialog_offers_tables_from_the_starter_folder()
    {
        Window w;
        ModalDriver driver;
        QStringList filters;
        // The handler is set before the click, since the dialog holds click() until it closes. It
        // notes the filters while the dialog is alive and then rejects it, which lets the click
        // return.
        driver.expect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            filters = dialog->nameFilters();
            dialog->reject();
        });
        w.child<FileNameEdit>("FileNameEdit3")->browseButton()->click();
        // Shows that a dialog really opened and was handled. The filters are compared after this,
        // outside the handler, because a failed check inside the lambda leaves only the lambda.
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(filters, (QStringList{"Таблица кодов (*.csv *.txt)", "All File Types (*)"}));
    }

    // The starter tables lie beside the program in its zip, under share/
    // where it is installed.
    void starter_code_tables_are_found_where_the_program_is_installed()
    {
        QTemporaryDir root;
        const QString zip = root.filePath(QStringLiteral("korvala"));
        const QString usr = root.filePath(QStringLiteral("usr"));
        QVERIFY(QDir().mkpath(zip + QStringLiteral("/codes")));
        QVERIFY(QDir().mkpath(usr + QStringLiteral("/bin")));
        QVERIFY(QDir().mkpath(usr + QStringLiteral("/share/korvala/codes")));
        // Two places are covered: a codes folder inside the program's own folder, and
        // share/korvala/codes one level above it. So usr/bin leads to usr/share/korvala/codes.
        QCOMPARE(korvala::starterCodeTableFolder(zip), zip + QStringLiteral("/codes"));
        QCOMPARE(korvala::starterCodeTableFolder(usr + QStringLiteral("/bin")),
                 usr + QStringLiteral("/share/korvala/codes"));
        // The root holds the two trees but no codes folder of its own. The answer is then an empty
        // string, not a path that does not exist.
        QCOMPARE(korvala::starterCodeTableFolder(root.path()), QString());
    }

    // The guide lies beside the program in its zip, under share/doc/korvala
    // where it is installed, and where a build renders it.
    void guide_is_found_where_the_program_shipped_it()
    {
        QTemporaryDir root;
        const QString guide = korvala::guideName();
        // The places relative to the program's folder are the folder itself, ../share/doc/korvala
        // and ../guide.
        const struct {
            QString file;     // made under root
            QString program;  // the program's folder under root
        } cases[] = {
            {QStringLiteral("korvala/") + guide, QStringLiteral("korvala")},
            {QStringLiteral("usr/share/doc/korvala/") + guide, QStringLiteral("usr/bin")},
            {QStringLiteral("build/guide/") + guide, QStringLiteral("build/app")},
        };
        for (const auto& c : cases) {
            const QString file = root.filePath(c.file);
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QVERIFY(QDir().mkpath(root.filePath(c.program)));
            writeFile(file, "<html/>");
            QCOMPARE(korvala::guideFile(root.filePath(c.program)), file);
            // Removing the guide checks the empty answer for the same program folder, and leaves
            // nothing behind that a later case could find in place of its own.
            QVERIFY(QFile::remove(file));
            QCOMPARE(korvala::guideFile(root.filePath(c.program)), QString());
        }
    }

    // F1 anywhere in the window opens the guide in the browser; where it
    // cannot, a message says why.
    void f1_opens_the_guide_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");
        QTest::newRow("opened") << true << true << QString();
        QTest::newRow("browser fails") << true << false
                                       << QStringLiteral("Не удалось открыть руководство пользователя: %1");
        // The opener would succeed in this row, yet it must not be called, as there is no file to
        // hand to it.
        QTest::newRow("no guide") << false << true
                                  << QStringLiteral("Руководство пользователя (Руководство.html) не найдено рядом "
                                                    "с программой.");
    }

    void f1_opens_the_guide()
    {
        QFETCH(bool, present);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        QTemporaryDir program;
        const QString guide = program.filePath(korvala::guideName());
        if (present)
            writeFile(guide, "<html/>");
        Window w;
        QList<QUrl> opened;
        // The opener replaces the real browser and records the address it was given. The folder
        // passed with it takes the place of the program's own, so the guide is looked for only
        // where this test puts it.
        w.window.setGuideOpener(
            [&](const QUrl& url) {
                opened.append(url);
                return opens;
            },
            program.path());
        QVERIFY(w.showActive());
        MessageBoxAnswers boxes;
        // An answer is prepared only for the rows that expect a message. In the row that succeeds,
        // a box would be one too many.
        if (!message.isEmpty())
            boxes.answer();
        // The key is sent to a mask field, a control that handles typing itself, to show that F1
        // still reaches the window from there.
        w.maskEdit(2)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        // Where the guide exists the opener is called exactly once, even in the row where it
        // reports failure, so the window does not try again.
        QCOMPARE(opened, present ? QList<QUrl>{QUrl::fromLocalFile(guide)} : QList<QUrl>{});
        QCOMPARE(boxes.texts(),
                 message.isEmpty() ? QStringList{} : QStringList{message.replace(QLatin1String("%1"), guide)});
        QCOMPARE(boxes.unexpected(), 0);
    }

    void focus_goes_into_the_source_field()
    {
        Window w;
        QVERIFY(w.showActive());
        // Focus is first moved elsewhere, so the check cannot pass just because the source field
        // had it from the start.
        w.button(4)->setFocus();
        w.window.focusSourceFileName();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.sourceEdit()));
    }

    void typing_a_source_name_enables_read_and_normalise()
    {
        Window w;
        QVERIFY(w.showActive());
        QTest::keyClick(w.sourceEdit(), Qt::Key_A);
        QVERIFY(w.button(1)->isEnabled());
        QVERIFY(w.button(2)->isEnabled());
        QVERIFY(!w.button(3)->isEnabled());
        // Emptying the field does not disable the buttons again: they follow the first edit and
        // not whether there is text. The commands can therefore be started with an empty source
        // name.
        QTest::keyClick(w.sourceEdit(), Qt::Key_Backspace);
        QCOMPARE(w.sourceEdit()->text(), QString());
        QVERIFY(w.button(1)->isEnabled());
        QVERIFY(w.button(2)->isEnabled());
        QCOMPARE(w.window.sourceFileName(), std::string());
    }

    void a_file_named_on_the_command_line_is_taken_as_typed()
    {
        ScratchCurrentDirectory dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Съёмка")));
        writeFile(dir.file(QStringLiteral("Съёмка/Пункты.txt")), SampleBytes);
        Window w;
        // The relative name must stay as given, in the field and in the bytes alike, and is not
        // turned into a full path.
        w.window.openWithFile(QStringLiteral("Съёмка/Пункты.txt"));
        QCOMPARE(w.sourceEdit()->text(), QStringLiteral("Съёмка/Пункты.txt"));
        QCOMPARE(w.window.sourceFileName(), std::string("Съёмка/Пункты.txt"));
        QVERIFY(w.button(1)->isEnabled());
        QVERIFY(w.button(2)->isEnabled());
        QVERIFY(!w.button(3)->isEnabled());
        // Button1 leaves a copy of the source beside it, named by adding .bak to the whole name.
        // Finding it in the Cyrillic folder shows that the relative name also works for the file
        // access itself.
        w.button(1)->click();
        QCOMPARE(readFile(dir.file(QStringLiteral("Съёмка/Пункты.txt.bak"))), SampleBytes);
    }

    void source_name_is_read_as_file_name_bytes()
    {
        Window w;
        // A name with Cyrillic letters and a space must come through as the same UTF-8 bytes. The
        // call below goes the other way, from bytes to the text in the drawing field.
        w.sourceEdit()->setText(QStringLiteral("/tmp/Точки 1.txt"));
        QCOMPARE(w.window.sourceFileName(), std::string("/tmp/Точки 1.txt"));
        w.window.showDrawingFileName("/tmp/Точки 1.txt.dxf");
        QCOMPARE(w.child<FileNameEdit>("FileNameEdit2")->text(), QStringLiteral("/tmp/Точки 1.txt.dxf"));
    }

    void test_button_writes_the_sample_and_tells_how_to_open_it()
    {
        ScratchCurrentDirectory dir;
        Window w;
        MessageBoxAnswers boxes;
        boxes.answer(QStringLiteral("&OK"));
        w.button(4)->click();
        QVERIFY(boxes.done());
        QCOMPARE(boxes.unexpected(), 0);
        QCOMPARE(boxes.seen().size(), 1);
        const SeenBox seen = boxes.seen().first();

        // The sample goes into the current directory under a fixed name, which is why the test
        // runs in a scratch one.
        QCOMPARE(readFile(dir.file(QStringLiteral("TEST_Varlex.txt"))), SampleBytes);
        QCOMPARE(seen.text,
                 QStringLiteral("Нажмите кнопку № 1, в рабочей папке найдите и откройте файл TEST_Varlex.txt"));
        QCOMPARE(seen.title, QStringLiteral("korvala"));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("&OK")});
        QCOMPARE(seen.defaultButton, QStringLiteral("&OK"));
        QCOMPARE(seen.escapeButton, QStringLiteral("&OK"));
        // The wait cursor must be lifted while the box is open, or the user would be asked to
        // click with a busy pointer. The last check of this test makes sure that it is not left
        // behind afterwards either.
        QVERIFY(!seen.overrideCursor);

        auto* memo = w.child<LogView>("Memo1");
        QCOMPARE(w.window.logLines().size(), std::size_t(5));
        QCOMPARE(memo->displayLine(1), QStringLiteral("    pp1111 116392.604   -3861.314 218.761"));
        // Writing the sample does not choose it as the source, so Button1 stays disabled until a
        // name is entered.
        QVERIFY(!w.button(1)->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void message_box_is_dismissed_by_ok_enter_esc_and_close_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("OK button") << 0;
        QTest::newRow("Enter") << 1;
        QTest::newRow("Esc") << 2;
        QTest::newRow("close box") << 3;
    }

    void message_box_is_dismissed_by_ok_enter_esc_and_close()
    {
        QFETCH(int, how);
        Window w;
        ModalDriver driver;
        // The handler has to be in place before showMessage(), which returns only once the box is
        // closed. Any way of closing that did not work would leave that call waiting.
        driver.expect([how](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (how == 0)
                box->defaultButton()->click();
            else if (how == 1)
                QTest::keyClick(box, Qt::Key_Return);
            else if (how == 2)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        w.window.showMessage("Line one\nline two");
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(driver.unexpected(), 0);
    }

    void exit_removes_the_working_files_and_ends_data()
    {
        QTest::addColumn<bool>("working");
        QTest::addColumn<bool>("output");
        QTest::newRow("neither") << false << false;
        QTest::newRow("working file") << true << false;
        QTest::newRow("output file") << false << true;
        QTest::newRow("both") << true << true;
    }

    void exit_removes_the_working_files_and_ends()
    {
        QFETCH(bool, working);
        QFETCH(bool, output);
        ScratchCurrentDirectory dir;
        if (working)
            writeFile(QStringLiteral("Plinta_vsp_In.txt"), "w");
        if (output)
            writeFile(QStringLiteral("Plinta__vsp_Out.txt"), "o");
        Window w;
        // No answer is prepared, since a normal exit asks nothing. A missing working file is not
        // an error, as the row with neither file shows.
        MessageBoxAnswers boxes;
        w.button(5)->click();
        // The test window counts the request to end, so the process lives on and the folder can be
        // looked at.
        QCOMPARE(w.ended, 1);
        QVERIFY(boxes.seen().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void exit_with_a_file_that_may_not_be_erased_shows_access_denied()
    {
        // Root ignores permission bits: the click runs in a child process
        // as nobody, in a folder nobody may not change.
        korvala::testing::ScratchFolder dir;
        dir.write("Plinta_vsp_In.txt", "w");
        // Mode 0755 lets other users enter and read the folder but not change it. Removing a file
        // needs write permission on its folder, so the erase fails whatever the mode of the file
        // itself.
        QVERIFY(::chmod(dir.path().c_str(), 0755) == 0);
        const auto result = korvala::testing::runInChild([&] {
            // Throws instead of using a Qt Test check, because a check that failed here would be
            // recorded in the child and not in this process.
            if (!QDir::setCurrent(QString::fromStdString(dir.path().string())))
                throw std::runtime_error("cannot enter the folder");
            Window w;
            MessageBoxAnswers boxes;
            boxes.answer(QStringLiteral("&OK"));
            w.button(5)->click();
            // The dialog texts and the end count are packed into one string, the only thing the
            // child hands back, and are compared together in the parent.
            return (boxes.texts().join('|') + QStringLiteral("|ended=%1").arg(w.ended)).toStdString();
        });
        // The failed erase breaks off the exit command, so the count stays 0 and the window goes
        // on after OK.
        QCOMPARE(QString::fromStdString(result.output), "Access denied." + Tail + "|ended=0");
        QVERIFY(QFile::exists(QString::fromStdString(dir.file("Plinta_vsp_In.txt"))));
    }

    void process_ends_with_exit_code_0_data()
    {
        QTest::addColumn<bool>("throughAbort");
        QTest::newRow("end of the exit command") << false;
        QTest::newRow("Abort in the error dialog") << true;
    }

    void process_ends_with_exit_code_0()
    {
        QFETCH(bool, throughAbort);
        // The real ending, without the test's observer, in a child process.
        const pid_t pid = ::fork();
        // The child builds TfMain directly, because the Window helper would count the ending and
        // not let it happen.
        if (pid == 0) {
            TfMain window;
            if (throughAbort) {
                MessageBoxAnswers boxes;
                boxes.answer(QStringLiteral("Abort"));
                // Abort is answered in the dialog that runGuarded() shows for this error, so the
                // process has to end inside the call.
                window.runGuarded([] { throw korvala::EWriteError(); });
            } else {
                window.endProcess();
            }
            ::_exit(3);  // still running: it did not end
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        // The exit code means something only if the process ended by exiting. A child killed by a
        // signal fails here and does not pass for a code of 0.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void error_in_a_handler_shows_the_error_dialog_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("I/O error") << 0 << "Access denied." + Tail;
        QTest::newRow("conversion error ends in a quote")
            << 1 << QStringLiteral("\"1 .50\" is an invalid float.") + Tail;
        // The dialog closes the message with a full stop only where it has none: this one already
        // does, while "bad thing" in the next row becomes "bad thing." before Tail is added.
        QTest::newRow("message that ends in a point") << 2 << QStringLiteral("Stream write error.") + Tail;
        QTest::newRow("standard exception") << 3 << QStringLiteral("bad thing.") + Tail;
        QTest::newRow("anything else") << 4 << QStringLiteral("Unknown error.") + Tail;
    }

    void error_in_a_handler_shows_the_error_dialog()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        Window w;
        MessageBoxAnswers boxes;
        boxes.answer(QStringLiteral("&OK"));
        bool busyInside = false;
        w.window.runGuarded([&] {
            // The cursor is noted inside the guarded call and checked after it. A failed check in
            // here would leave only the lambda, and the throw that the test needs would not
            // happen.
            busyInside = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            switch (kind) {
            case 0: throw korvala::EInOutError(korvala::RunTimeCode::AccessDenied);
            case 1: throw korvala::EConvertError("\"1 .50\" is an invalid float");
            case 2: throw korvala::EWriteError();
            case 3: throw std::runtime_error("bad thing");
            // An int has no message to show and is no std::exception, so it tests the last resort
            // of runGuarded(), the fixed text "Unknown error."
            default: throw 42;
            }
        });
        QVERIFY(busyInside);
        QCOMPARE(boxes.seen().size(), 1);
        const SeenBox seen = boxes.seen().first();
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.title, QStringLiteral("korvala"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, (QStringList{QStringLiteral("&OK"), QStringLiteral("Abort")}));
        QCOMPARE(seen.defaultButton, QStringLiteral("&OK"));
        QCOMPARE(seen.escapeButton, QStringLiteral("&OK"));
        // The cursor was busy inside the call but must be gone by the time the dialog asks for an
        // answer.
        QVERIFY(!seen.overrideCursor);
        QCOMPARE(w.ended, 0);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Only what the error says goes into the dialog's text; the rest waits
    // behind its details button.
    void error_details_go_into_the_detailed_text_data()
    {
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QString() << QString();
        // The carriage return before the line feed is dropped for display; the quotes and Cyrillic
        // letters pass through unchanged.
        QTest::newRow("bad lines") << QStringLiteral("line 3: «P3;1;2» 3 fields, 4 expected\r\nline 9: «Пункт 9»")
                                   << QStringLiteral("line 3: «P3;1;2» 3 fields, 4 expected\nline 9: «Пункт 9»");
    }

    void error_details_go_into_the_detailed_text()
    {
        QFETCH(QString, details);
        QFETCH(QString, shown);
        Window w;
        MessageBoxAnswers boxes;
        boxes.answer(QStringLiteral("&OK"));
        w.window.runGuarded([&] {
            // The details are set on the exception object before it is thrown and travel with it,
            // so runGuarded() can show them apart from the message.
            korvala::EInOutError error(korvala::RunTimeCode::InvalidInput);
            error.setDetails(details.toStdString());
            throw error;
        });
        QCOMPARE(boxes.seen().size(), 1);
        const SeenBox seen = boxes.seen().first();
        QCOMPARE(seen.text, "Invalid input." + Tail);
        QCOMPARE(seen.detailedText, shown);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.defaultButton, QStringLiteral("&OK"));
        QCOMPARE(w.ended, 0);
    }

    void error_dialog_answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("ended");
        QTest::newRow("OK goes on") << QStringLiteral("&OK") << 0;
        // An empty answer stands for pressing Esc, which must act like OK and not like Abort.
        QTest::newRow("Esc goes on") << QString() << 0;
        QTest::newRow("Abort ends the process") << QStringLiteral("Abort") << 1;
    }

    void error_dialog_answers()
    {
        QFETCH(QString, answer);
        QFETCH(int, ended);
        ScratchCurrentDirectory dir;
        // A folder that already has the sample's name makes creating the file fail. This works for
        // root too, whom permission bits would not stop.
        QVERIFY(QDir().mkdir(QStringLiteral("TEST_Varlex.txt")));
        Window w;
        MessageBoxAnswers boxes;
        if (answer.isEmpty())
            boxes.answerEscape();
        else
            boxes.answer(answer);
        // "TEST" fails to save over a folder.
        w.button(4)->click();
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.unexpected(), 0);
        const SeenBox seen = boxes.seen().first();
        // Only the start and the end are fixed. Between them is the reason for the failure, whose
        // wording may differ from system to system.
        QVERIFY2(seen.text.startsWith(QStringLiteral("Unable to create file \"TEST_Varlex.txt\": ")),
                 qPrintable(seen.text));
        QVERIFY(seen.text.endsWith(Tail));
        QCOMPARE(w.ended, ended);
        // The abandoned command leaves its lines.
        QCOMPARE(w.window.logLines().size(), std::size_t(5));
    }

    void mask_error_data()
    {
        QTest::addColumn<QString>("typed");  // after the cursor is put at the end; '\b' is Backspace
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("read");
        // The field starts as 00.98. After one Backspace the emptied place is shown as an
        // underscore, but the settings read it as a space, so the value keeps its five characters.
        QTest::newRow("digit cleared") << QStringLiteral("\b") << true << QStringLiteral("00.9_")
                                       << QStringLiteral("00.9 ");
        QTest::newRow("digit retyped") << QStringLiteral("\b5") << false << QStringLiteral("00.95")
                                       << QStringLiteral("00.95");
        QTest::newRow("untouched") << QString() << false << QStringLiteral("00.98") << QStringLiteral("00.98");
    }

    void mask_error()
    {
        QFETCH(QString, typed);
        QFETCH(bool, error);
        QFETCH(QString, shown);
        QFETCH(QString, read);
        Window w;
        QVERIFY(w.showActive());
        auto* field = w.child<MaskEdit>("MaskEdit1");
        field->setFocus(Qt::TabFocusReason);
        // Focus may arrive only after some events have been handled, so the check is repeated
        // until it holds or the time runs out.
        QTRY_VERIFY(field->hasFocus());
        // Puts the cursor at the end with nothing selected, so that Backspace removes just the
        // last digit.
        field->end(false);
        for (QChar c : typed)
            if (c == u'\b')
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClick(field, c.toLatin1());
        MessageBoxAnswers boxes;
        if (error)
            boxes.answer(QStringLiteral("&OK"));
        // The mask is checked when the field is left. Focus must move on even if the text is bad,
        // so the error does not hold the user in the field.
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(!field->hasFocus());
        // The error dialog opens on the next turn of the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(boxes.unexpected(), 0);
        QCOMPARE(boxes.seen().size(), error ? 1 : 0);
        if (error)
            QCOMPARE(boxes.seen().first().text,
                     QStringLiteral("The current text does not match the specified mask.") + Tail);
        QCOMPARE(field->displayText(), shown);
        // The settings take the text as it stands, bad or not; the dialog reports the mismatch but
        // does not restore the old digits.
        QCOMPARE(QString::fromStdString(w.window.settings().fields[0]), read);

        // Leaving it again unchanged is no new error.
        field->setFocus(Qt::TabFocusReason);
        // In the error row the field is still incomplete here. No answer is left for a second box,
        // so one opening now would be counted as unexpected.
        QTest::keyClick(field, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.unexpected(), 0);
    }

    void memo_shows_text_as_its_lines_together_are_encoded_data()
    {
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<QByteArray>("message");  // appended last as the program's own words; may be empty
        QTest::addColumn<QStringList>("shown");
        // In Windows-1251 the byte B9 is the number sign. The rows below turn on it, because after
        // certain letters it also makes a valid UTF-8 pair.
        QTest::newRow("Windows-1251") << QByteArrayList{"\xD2\xEE\xF7\xEA\xE8 \xB9 1"} << QByteArray()
                                      << QStringList{QStringLiteral("Точки № 1")};
        // D2 B9 is valid UTF-8 too (U+04B9), a letter no Russian text has.
        QTest::newRow("Windows-1251 Т№1 alone") << QByteArrayList{"header", "\xD2\xB9"
                                                                            "1 1 2 3"}
                                                << QByteArray() << QStringList{"header", QStringLiteral("Т№1 1 2 3")};
        // D0 B9 alone would be UTF-8 "й"; the line beside it says otherwise.
        // clang-format off
        QTest::newRow("Windows-1251 Р№2 beside Пункт1")
            << QByteArrayList{"\xD0\xB9" "2", "\xCF\xF3\xED\xEA\xF2" "1"} << QByteArray()
            << QStringList{QStringLiteral("Р№2"), QStringLiteral("Пункт1")};
        // clang-format on
        QTest::newRow("UTF-8") << QByteArrayList{"Т№1", "К№5", "Пункт1", "Ω7"} << QByteArray()
                               << QStringList{QStringLiteral("Т№1"), QStringLiteral("К№5"), QStringLiteral("Пункт1"),
                                              QStringLiteral("Ω7")};
        // The program's own words are UTF-8 even when the file's lines are not, so each has to be
        // decoded in its own way in one list. The literal is split before the digit because a hex
        // escape takes in every hex digit after it: written together, B9 and 1 would be read as
        // one number too large for a char.
        QTest::newRow("own words after Windows-1251")
            << QByteArrayList{"\xD2\xB9"
                              "1"}
            << QByteArray("- Всего пунктов: 1")
            << QStringList{QStringLiteral("Т№1"), QStringLiteral("- Всего пунктов: 1")};
    }

    void memo_shows_text_as_its_lines_together_are_encoded()
    {
        QFETCH(QByteArrayList, lines);
        QFETCH(QByteArray, message);
        QFETCH(QStringList, shown);
        Window w;
        auto* memo = w.child<LogView>("Memo1");
        // All the lines are added before any is displayed, since the encoding is judged from them
        // together. Read on its own, the line with Р№2 could be taken for UTF-8.
        for (const QByteArray& line : lines)
            w.window.appendLog(line.toStdString());
        // The message goes in by its own call, which marks it as the program's text and keeps it
        // out of the guess about the file's lines.
        if (!message.isEmpty())
            w.window.appendLogMessage(message.toStdString());
        QStringList seen;
        for (std::size_t i = 0; i < w.window.logLines().size(); ++i)
            seen.append(memo->displayLine(i));
        QCOMPARE(seen, shown);
        // Showing changes no byte of the list.
        QCOMPARE(QByteArray::fromStdString(std::string(w.window.logLines().line(0))), lines[0]);
    }

    // Also run under fontconfig setups (see CMakeLists.txt) that make
    // "monospace" the family KORVALA_MONOSPACE names, one that is not
    // fixed-pitch; KORVALA_LOG_FONT, where set, is the family the log must
    // then find.
    void memo_font_is_monospaced_11_pixels()
    {
        const QString monospace = qEnvironmentVariable("KORVALA_MONOSPACE");
        if (!monospace.isEmpty()) {
            // Without the family installed the setup cannot take effect, and the test would prove
            // nothing, so it is skipped and not failed.
            if (!QFontDatabase::families().contains(monospace))
                QSKIP(qPrintable(monospace + QStringLiteral(" is not installed")));
            // The setup took: the system's fixed font is that family.
            const QFontInfo system(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            QCOMPARE(system.family(), monospace);
            // The setup is of use only if the system's fixed font is not really fixed-pitch. The
            // log then has to find another font and cannot just take what the system offers.
            QVERIFY(!system.fixedPitch());
        }
        Window w;
        auto* memo = w.child<LogView>("Memo1");
        if (qEnvironmentVariableIsSet("KORVALA_LOG_FONT"))
            QCOMPARE(QFontInfo(memo->font()).family(), qEnvironmentVariable("KORVALA_LOG_FONT"));
        // The size is set in pixels. A size in points would make pixelSize() return -1 and would
        // change with the resolution of the screen.
        QCOMPARE(memo->font().pixelSize(), 11);
        QVERIFY(QFontInfo(memo->font()).fixedPitch());
        // A narrow Latin letter and a wide Cyrillic one must take the same room. This also catches
        // a font that is fixed-pitch for Latin but borrows its Cyrillic from another, which would
        // put the columns of the log out of line.
        QCOMPARE(memo->fontMetrics().horizontalAdvance(QStringLiteral("iiii")),
                 memo->fontMetrics().horizontalAdvance(QStringLiteral("ЖЖЖЖ")));
    }

    // Last: it runs the application's event loop to its end.
    void closing_the_window_ends_the_program()
    {
        Window w;
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The close is queued so that it happens once exec() is running. Closing earlier would ask
        // a loop to end that had not started yet.
        QTimer::singleShot(0, &w.window, [&w] { w.window.close(); });
        QTimer giveUp;
        giveUp.setSingleShot(true);
        // If closing does not end the loop, this ends it after 5 seconds with code 1, so the test
        // fails and does not hang.
        connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        giveUp.start(5000);
        // Qt by default counts only windows of type Qt::Window when it decides to quit on the last
        // close, and this one is a Qt::Tool. A result of 0 therefore shows that closing it really
        // ends the loop.
        QCOMPARE(QApplication::exec(), 0);
        // Closing the window ends the loop by itself and does not go through the ending that the
        // test window counts.
        QCOMPARE(w.ended, 0);
    }
};

// Makes the QApplication that the widgets need and runs the class's slots. The moc output is
// included below because a class with Q_OBJECT declared in a .cpp file has its generated code
// compiled along with it.
QTEST_MAIN(TfMainTest)
#include "tf_main_test.moc"
