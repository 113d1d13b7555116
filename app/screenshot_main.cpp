// korvala-screenshot OUT.png: the main window with a few log lines, drawn
// off screen and saved as a PNG image.
// korvala-screenshot --preview DRAWING OUT.png: the preview window of a
// drawing, fitted; status 1 and the error on standard error for a drawing it
// cannot read.
// korvala-screenshot --format-dialog POINTFILE [CODETABLE] OUT.png: "Формат файла точек"
// as "Упорядочить" opens it for POINTFILE, once it has read the file;
// cancelled afterwards, so only the backup is written.
// korvala-screenshot --window-read POINTFILE CODETABLE OUT.png: the main
// window after "Упорядочить" (the format dialog answered with "ОК") and
// "Сохранить в *.dxf" on POINTFILE with CODETABLE in "Таблица кодов".
// Both work in the current directory, as the window does; any message box
// is answered with its default and printed on standard error, and an error
// dialog makes the status 1.
#include "app/dialogs.h"
#include "app/file_name_edit.h"
#include "app/point_format_dialog.h"
#include "app/preview_view.h"
#include "app/preview_window.h"
#include "app/tf_main.h"
#include "commands/commands.h"
#include "commands/sample_file.h"
#include "dxf/drawing_reader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

int previewPicture(const char* drawingName, const char* out)
{
    std::shared_ptr<const korvala::Drawing> drawing;
    try {
        drawing = std::make_shared<const korvala::Drawing>(korvala::ReadDrawing(drawingName));
    } catch (const korvala::Exception& e) {
        std::fprintf(stderr, "%s\n", e.message().c_str());
        return 1;
    }
    korvala::PreviewWindow window(QFile::decodeName(drawingName), drawing);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QApplication::processEvents();
    window.view()->fitAll();
    if (!window.grab().save(QFile::decodeName(out), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    return 0;
}

bool savePicture(QWidget& widget, const char* out)
{
    if (widget.grab().save(QFile::decodeName(out), "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", out);
    return false;
}

// Message boxes answered with their default; an error dialog (the one with
// "Abort") is remembered as a failure.
bool boxFailed = false;

void answerBoxes()
{
    korvala::setMessageBoxAnswer([](QMessageBox& box) -> QAbstractButton* {
        std::fprintf(stderr, "%s\n", box.text().toUtf8().constData());
        for (QAbstractButton* button : box.buttons())
            if (button->text() == QStringLiteral("Abort"))
                boxFailed = true;
        return box.defaultButton();
    });
}

// Until the dialog has read the file (it reads in the background), at most
// a few seconds.
void waitForReading(korvala::PointFormatDialog& dialog)
{
    dialog.show();
    QElapsedTimer timer;
    timer.start();
    const auto reading = [&dialog] {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->isVisible() && label->text() == QStringLiteral("Файл читается…"))
                return true;
        return false;
    };
    do {
        QApplication::processEvents();
        QThread::msleep(10);
    } while (reading() && timer.elapsed() < 5000);
    QApplication::processEvents();
}

QPushButton* buttonOf(QWidget& widget, const QString& text)
{
    for (QPushButton* button : widget.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

void nameCodeTable(korvala::TfMain& fMain, const char* codeTable)
{
    if (auto* table = fMain.findChild<korvala::FileNameEdit*>(QStringLiteral("FileNameEdit3")))
        table->setText(QFile::decodeName(codeTable));
}

int formatDialogPicture(korvala::TfMain& fMain, const char* pointFile, const char* codeTable, const char* out)
{
    bool saved = false;
    bool shown = false;
    korvala::setPointFormatDialogAnswer([&](korvala::PointFormatDialog& dialog) {
        shown = true;
        waitForReading(dialog);
        saved = savePicture(dialog, out);
        dialog.reject();
    });
    if (codeTable)
        nameCodeTable(fMain, codeTable);
    fMain.openWithFile(QFile::decodeName(pointFile));
    fMain.Button2Click();
    if (!shown)
        std::fprintf(stderr, "%s: the format dialog was not opened\n", pointFile);
    return shown && saved && !boxFailed ? 0 : 1;
}

int readWindowPicture(korvala::TfMain& fMain, const char* pointFile, const char* codeTable, const char* out)
{
    korvala::setPointFormatDialogAnswer([](korvala::PointFormatDialog& dialog) {
        waitForReading(dialog);
        if (QPushButton* ok = buttonOf(dialog, QStringLiteral("ОК")))
            ok->click();
    });
    nameCodeTable(fMain, codeTable);
    fMain.openWithFile(QFile::decodeName(pointFile));
    fMain.show();
    QApplication::processEvents();
    fMain.Button2Click();
    fMain.Button3Click();
    QApplication::processEvents();
    if (boxFailed)
        return 1;
    return savePicture(fMain, out) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::string_view mode = argc > 1 ? argv[1] : "";
    const bool preview = argc == 4 && mode == "--preview";
    const bool formatDialog = (argc == 4 || argc == 5) && mode == "--format-dialog";
    const bool windowRead = argc == 5 && mode == "--window-read";
    if (argc != 2 && !preview && !formatDialog && !windowRead) {
        std::fprintf(stderr, "usage: korvala-screenshot OUT.png\n"
                             "       korvala-screenshot --preview DRAWING OUT.png\n"
                             "       korvala-screenshot --format-dialog POINTFILE [CODETABLE] OUT.png\n"
                             "       korvala-screenshot --window-read POINTFILE CODETABLE OUT.png\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    korvala::setUpApplication("korvala");
    if (preview)
        return previewPicture(argv[2], argv[3]);

    korvala::TfMain fMain;
    fMain.setProcessEnder([] {});
    if (formatDialog || windowRead) {
        answerBoxes();
        return formatDialog ? formatDialogPicture(fMain, argv[2], argc == 5 ? argv[3] : nullptr, argv[argc - 1])
                            : readWindowPicture(fMain, argv[2], argv[3], argv[4]);
    }
    for (std::string_view line : korvala::SampleLines)
        fMain.appendLog(line);
    fMain.appendLog("");
    fMain.appendLogMessage("- Всего пунктов: 4");
    if (auto* edit = fMain.findChild<QLineEdit*>(QStringLiteral("edit")))
        edit->setText(QStringLiteral("/home/geodesist/points/TEST_Varlex.txt"));
    fMain.show();
    QApplication::processEvents();

    if (!fMain.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
