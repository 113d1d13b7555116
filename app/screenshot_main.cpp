// korvala-screenshot OUT.png: the main window with a few log lines, drawn
// off screen and saved as a PNG image.
// korvala-screenshot --preview DRAWING OUT.png: the preview window of a
// drawing, fitted; status 1 and the error on standard error for a drawing it
// cannot read.
#include "app/preview_view.h"
#include "app/preview_window.h"
#include "app/tf_main.h"
#include "commands/commands.h"
#include "commands/sample_file.h"
#include "dxf/drawing_reader.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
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

}  // namespace

int main(int argc, char* argv[])
{
    const bool preview = argc == 4 && std::string_view(argv[1]) == "--preview";
    if (argc != 2 && !preview) {
        std::fprintf(stderr, "usage: korvala-screenshot OUT.png\n"
                             "       korvala-screenshot --preview DRAWING OUT.png\n");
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
