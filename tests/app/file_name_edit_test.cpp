// The source file selector's browse button and its file dialog.
#include "app/file_name_edit.h"

#include "app/tf_main.h"
#include "tests/app/modal_driver.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using korvala::FileNameEdit;
using korvala::testing::ModalDriver;

namespace {

// What a dialog showed, copied out while it is open, because the tests compare only after the
// modal call has returned. The defaults of mode and native are the opposite of what the tests
// expect, so a handler that never ran cannot pass by accident.
struct Seen {
    QStringList filters;
    // The entries as the user reads them in the combo box; filters also holds the patterns in
    // brackets.
    QStringList filterTexts;
    QString selectedFilter;
    QString proposed;  // folder and name that the dialog offers
    QString nameField;
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
    bool native = true;
};

// Reads the dialog's state partly through its child widgets, found by the object names Qt gives
// them in its own dialog. A native dialog has no such children to read, and then the texts taken
// from them stay empty.
Seen describe(QFileDialog* dialog)
{
    Seen seen;
    seen.filters = dialog->nameFilters();
    if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < combo->count(); ++i)
            seen.filterTexts.append(combo->itemText(i));
    seen.selectedFilter = dialog->selectedNameFilter();
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        seen.nameField = edit->text();
    // The name field holds a bare name when the folder is known, so it is joined to the dialog's
    // folder to get the full path on offer.
    seen.proposed = QDir(dialog->directory()).filePath(seen.nameField);
    seen.mode = dialog->fileMode();
    seen.native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
    return seen;
}

}  // namespace

// Types `path` into the dialog's name field and accepts, as a user would:
// selectFile() may be undone by the folder model that loads in the background.
void chooseInDialog(QWidget* modal, const QString& path)
{
    // QVERIFY leaves only this function when it fails. The test that called it is marked as failed
    // but runs on.
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object. The
    // call is direct and the dialog has taken the answer when it returns.
    QMetaObject::invokeMethod(dialog, "accept");
}

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table of
// rows for the slot of the same name without that ending.
class FileNameEditTest : public QObject {
    Q_OBJECT

private slots:
    void dialog_offers_the_two_filters_first_selected()
    {
        FileNameEdit field;
        ModalDriver driver;
        Seen seen;
        // The handler has to be queued before the click, since the click does not return until the
        // modal dialog has been answered.
        driver.expect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            seen = describe(dialog);
            dialog->reject();
        });
        field.browseButton()->click();
        // Without this count, a dialog that never opened would show up only as odd values in the
        // checks below.
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(seen.filterTexts, (QStringList{"TXT file (PointName X Y Z)", "All File Types"}));
        QCOMPARE(seen.selectedFilter, QStringLiteral("TXT file (PointName X Y Z)"));
        // The patterns behind the entries: *.txt, and every file.
        QCOMPARE(seen.filters, (QStringList{"TXT file (PointName X Y Z) (*.txt)", "All File Types (*)"}));
        // AnyFile lets the user accept a name that does not exist yet.
        QCOMPARE(seen.mode, QFileDialog::AnyFile);
        QVERIFY(!seen.native);
    }

    // wholeName is true only where the folder exists. In the other rows the dialog cannot be held
    // to a folder, so only the name field is compared.
    void dialog_proposes_the_name_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<bool>("wholeName");
        QTest::newRow("folder exists") << QStringLiteral("<tmp>/pts.txt") << QStringLiteral("pts.txt") << true;
        QTest::newRow("folder missing") << QStringLiteral("/no/such/folder/pts.txt") << QStringLiteral("pts.txt")
                                        << false;
        QTest::newRow("name alone") << QStringLiteral("pts.txt") << QStringLiteral("pts.txt") << false;
        QTest::newRow("empty") << QString() << QString() << false;
    }

    void dialog_proposes_the_name()
    {
        QFETCH(QString, text);
        QFETCH(QString, nameField);
        QFETCH(bool, wholeName);
        QTemporaryDir tmp;
        // The table is built before the row's temporary folder exists, so the rows carry a
        // placeholder that is filled in here.
        text.replace(QLatin1String("<tmp>"), tmp.path());
        FileNameEdit field;
        field.setText(text);
        ModalDriver driver;
        Seen seen;
        driver.expect([&](QWidget* modal) {
            seen = describe(qobject_cast<QFileDialog*>(modal));
            // Closing counts as cancelling, so the field must keep its text, as the last check
            // demands.
            modal->close();
        });
        field.browse();
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(seen.nameField, nameField);
        if (wholeName)
            QCOMPARE(seen.proposed, text);
        QCOMPARE(field.text(), text);
    }

    // A field given a start folder opens its dialog there while it is empty;
    // a name in it still leads.
    void dialog_starts_in_the_start_folder_only_while_empty()
    {
        QTemporaryDir start;
        QTemporaryDir other;
        // The first case has no text and must open in the start folder. The second names a file in
        // another folder, which must win although the start folder is set as well.
        const struct {
            QString text;
            QString directory;
        } cases[] = {{QString(), start.path()}, {other.filePath(QStringLiteral("t.csv")), other.path()}};
        for (const auto& c : cases) {
            FileNameEdit field;
            field.setStartFolder(start.path());
            field.setText(c.text);
            ModalDriver driver;
            QString directory;
            driver.expect([&](QWidget* modal) {
                directory = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
                modal->close();
            });
            field.browse();
            QCOMPARE(driver.handled(), 1);
            // Both sides go through absolutePath(), so that only the folder is compared and not
            // the way it is written.
            QCOMPARE(directory, QDir(c.directory).absolutePath());
        }
    }

    void dialog_answer_sets_the_text_data()
    {
        // changes is the number of textChanged signals expected from the answer: one for a new
        // name, none when the same file is chosen again or the dialog is cancelled.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("chosen");  // empty: Cancel
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("changes");
        QTest::newRow("another file") << QStringLiteral("old.txt") << QStringLiteral("<tmp>/new.txt")
                                      << QStringLiteral("<tmp>/new.txt") << 1;
        QTest::newRow("a file that does not exist yet")
            << QString() << QStringLiteral("<tmp>/sub/none.txt") << QStringLiteral("<tmp>/sub/none.txt") << 1;
        QTest::newRow("the same file") << QStringLiteral("<tmp>/same.txt") << QStringLiteral("<tmp>/same.txt")
                                       << QStringLiteral("<tmp>/same.txt") << 0;
        QTest::newRow("cancel") << QStringLiteral("old.txt") << QString() << QStringLiteral("old.txt") << 0;
    }

    void dialog_answer_sets_the_text()
    {
        QFETCH(QString, before);
        QFETCH(QString, chosen);
        QFETCH(QString, after);
        QFETCH(int, changes);
        QTemporaryDir tmp;
        // Only the folder is made. The chosen none.txt stays missing, and the dialog must accept
        // it all the same.
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("sub")));
        for (QString* s : {&before, &chosen, &after})
            s->replace(QLatin1String("<tmp>"), tmp.path());
        FileNameEdit field;
        field.setText(before);
        // The spy is attached after the first setText(), so that setting the old text is not
        // counted as a change.
        QSignalSpy changed(&field, &FileNameEdit::textChanged);
        ModalDriver driver;
        driver.expect([&](QWidget* modal) {
            // An empty choice cannot be typed as a file name, so it is free to mean Cancel in the
            // table.
            if (chosen.isEmpty()) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                dialog->reject();
                return;
            }
            chooseInDialog(modal, chosen);
        });
        field.browse();
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(field.text(), after);
        QCOMPARE(changed.count(), changes);
    }

    void dialog_leaves_the_current_directory_unchanged()
    {
        QTemporaryDir elsewhere;
        // Taken before the dialog opens, as the handler below moves the current directory of the
        // whole process and browse() has to put it back.
        const QString before = QDir::currentPath();
        FileNameEdit field;
        ModalDriver driver;
        driver.expect([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Browsing, and anything the platform does meanwhile, may move it.
            dialog->setDirectory(elsewhere.path());
            QDir::setCurrent(elsewhere.path());
            chooseInDialog(modal, elsewhere.filePath(QStringLiteral("x.txt")));
        });
        field.browse();
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(QDir::currentPath(), before);
        // The field shows the path with the platform's separators: backslashes on Windows, the
        // same text elsewhere.
        QCOMPARE(field.text(), QDir::toNativeSeparators(elsewhere.filePath(QStringLiteral("x.txt"))));
    }

    // Goes through the whole window instead of a lone field: the name chosen in the dialog must
    // reach the window's change handler, which enables both buttons and makes the path the source
    // file name.
    void choice_in_the_window_runs_the_change_handler()
    {
        QTemporaryDir tmp;
        korvala::TfMain window;
        auto* field = window.findChild<FileNameEdit*>(QStringLiteral("FileNameEdit1"));
        auto* read = window.findChild<QPushButton*>(QStringLiteral("Button1"));
        auto* normalise = window.findChild<QPushButton*>(QStringLiteral("Button2"));
        ModalDriver driver;
        // The file is never created, so the buttons depend on a name being there and not on the
        // file.
        driver.expect([&](QWidget* modal) { chooseInDialog(modal, tmp.filePath(QStringLiteral("pts.txt"))); });
        field->browseButton()->click();
        QCOMPARE(driver.handled(), 1);
        QVERIFY(read->isEnabled());
        QVERIFY(normalise->isEnabled());
        QCOMPARE(QString::fromStdString(window.sourceFileName()), tmp.filePath(QStringLiteral("pts.txt")));
    }
};

// Supplies main() with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(FileNameEditTest)
#include "file_name_edit_test.moc"
